import { memo, useState, type CSSProperties } from 'react';
import { useSettings } from '../../state/storeHooks';
import type { ThresholdPair } from '../../state/thresholds';
import { thresholdColor } from '../format/colors';
import { toDecimals } from '../format/numbers';
import { convertTemperature, unitLetter } from '../format/sensorValues';

export type DisplaySize = 'sm' | 'md' | 'lg';

const FONT_SIZES: Record<DisplaySize, number> = { sm: 18, md: 30, lg: 48 };

/** The number to show, the one it replaced (null before the first change), and a count of changes. */
interface NumberChange {
  shown: string;
  previous: string | null;
  count: number;
}

export interface TemperatureDisplayProps {
  /** Degrees Celsius. */
  temperature: number;
  thresholds: ThresholdPair;
  size?: DisplaySize;
  showUnit?: boolean;
}

/** A temperature in the chosen unit, coloured by its Celsius value against the limits. */
export const TemperatureDisplay = memo(function TemperatureDisplay({
  temperature,
  thresholds,
  size = 'md',
  showUnit = true,
}: TemperatureDisplayProps) {
  const unit = useSettings((state) => state.temperatureUnit);
  const color = thresholdColor(temperature, thresholds);
  const shown = toDecimals(convertTemperature(temperature, unit), 1);
  const letter = unitLetter(unit);
  const [change, setChange] = useState<NumberChange>({ shown, previous: null, count: 0 });
  if (change.shown !== shown) setChange({ shown, previous: change.shown, count: change.count + 1 });
  const style = {
    color,
    fontSize: FONT_SIZES[size] ?? FONT_SIZES.md,
    textShadow: `0 2px 8px color-mix(in srgb, ${color} 15%, transparent), 0 0 4px color-mix(in srgb, ${color} 21%, transparent)`,
  } as CSSProperties;

  return (
    <span
      className="temperature-display"
      style={style}
      role="img"
      aria-label={`Temperature: ${shown} degrees ${letter === 'F' ? 'Fahrenheit' : 'Celsius'}`}
      data-testid="temperature-display"
    >
      {/* Style-sheet animations, not scripted ones: every card in view changes its number on
          each batch, and starting a scripted animation per card cost more than all the rest
          of the redraw. Both numbers are timed by the style sheet alone: the old one fades
          out over the new one, which appears once the old one has gone. */}
      <span className="temperature-number">
        <span key={`in-${change.count}`} className={change.previous === null ? 'temperature-value' : 'temperature-value temperature-value-entering'}>
          {change.shown}
        </span>
        {change.previous !== null && (
          <span key={`out-${change.count}`} className="temperature-value temperature-value-leaving" aria-hidden="true">
            {change.previous}
          </span>
        )}
      </span>
      {showUnit && <span className="temperature-unit">°{letter}</span>}
    </span>
  );
});
