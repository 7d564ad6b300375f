import { memo, useState, type CSSProperties } from 'react';
import { useSettings } from '../../state/storeHooks';
import type { ThresholdPair } from '../../state/thresholds';
import { thresholdColor } from '../format/colors';
import { toDecimals } from '../format/numbers';
import { convertTemperature, unitLetter } from '../format/sensorValues';

export type DisplaySize = 'sm' | 'md' | 'lg';

const FONT_SIZES: Record<DisplaySize, number> = { sm: 18, md: 30, lg: 48 };

/** The number to show and how often it has changed. */
interface NumberChange {
  shown: string;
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
  const [change, setChange] = useState<NumberChange>({ shown, count: 0 });
  if (change.shown !== shown) setChange({ shown, count: change.count + 1 });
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
      {/* A style-sheet animation, not a scripted one: every card in view changes its number
          on each batch, and starting a scripted animation per card cost more than all the
          rest of the redraw. A new key per change starts it again. */}
      <span
        key={change.count}
        className={change.count === 0 ? 'temperature-value' : 'temperature-value temperature-value-changed'}
      >
        {change.shown}
      </span>
      {showUnit && <span className="temperature-unit">°{letter}</span>}
    </span>
  );
});
