import { memo, type CSSProperties } from 'react';
import { levelColor } from '../../format/colors';
import { formatTemperature } from '../../format/sensorValues';
import { FadeIn } from '../parts/FadeIn';
import type { ThresholdWarning } from './dashboardFigures';

export interface ThresholdWarningsProps {
  warnings: readonly ThresholdWarning[];
  unit: string;
}

/** One chip per temperature sensor at or above its limits; red as soon as one is critical. */
export const ThresholdWarnings = memo(function ThresholdWarnings({ warnings, unit }: ThresholdWarningsProps) {
  const critical = warnings.some((warning) => warning.level === 'critical');
  const style = { '--strip-color': levelColor(critical ? 'critical' : 'warning') } as CSSProperties;
  return (
    <FadeIn rise={-10}>
      <div className="threshold-warnings glass" style={style} data-testid="threshold-warnings">
        <span className="threshold-warnings-icon" aria-hidden="true">
          ⚠️
        </span>
        {warnings.map((warning, index) => (
          <span
            key={index}
            className="threshold-chip"
            data-level={warning.level}
            style={{ '--chip-color': levelColor(warning.level) } as CSSProperties}
          >
            {warning.name}: {formatTemperature(warning.temp, unit)}
          </span>
        ))}
      </div>
    </FadeIn>
  );
});
