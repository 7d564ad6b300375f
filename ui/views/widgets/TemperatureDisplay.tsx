import { AnimatePresence, motion } from 'motion/react';
import { memo, type CSSProperties } from 'react';
import { useSettings } from '../../state/storeHooks';
import type { ThresholdPair } from '../../state/thresholds';
import { thresholdColor } from '../format/colors';
import { toDecimals } from '../format/numbers';
import { convertTemperature, unitLetter } from '../format/sensorValues';

export type DisplaySize = 'sm' | 'md' | 'lg';

const FONT_SIZES: Record<DisplaySize, number> = { sm: 18, md: 30, lg: 48 };
const fade = { duration: 0.2, ease: 'easeInOut' } as const;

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
      <AnimatePresence mode="wait" initial={false}>
        <motion.span
          key={shown}
          className="temperature-value"
          initial={{ opacity: 0, y: -4 }}
          animate={{ opacity: 1, y: 0 }}
          exit={{ opacity: 0, y: 4 }}
          transition={fade}
        >
          {shown}
        </motion.span>
      </AnimatePresence>
      {showUnit && <span className="temperature-unit">°{letter}</span>}
    </span>
  );
});
