// Which theme colour stands for which level, sensor type and confidence. Colours are the
// theme's variables, so they follow the chosen palette.
import type { Confidence, SensorType } from '../../state/records';
import { temperatureLevel, type AlertLevel, type ThresholdPair } from '../../state/thresholds';

export const SAFE = 'var(--accent-safe)';
export const WARNING = 'var(--accent-warning)';
export const CRITICAL = 'var(--accent-critical)';
export const PRIMARY = 'var(--accent-primary)';

export function levelColor(level: AlertLevel | string): string {
  if (level === 'critical') return CRITICAL;
  if (level === 'warning') return WARNING;
  return SAFE;
}

export function thresholdColor(value: number, pair: ThresholdPair): string {
  return levelColor(temperatureLevel(value, pair));
}

export function levelGradient(level: AlertLevel | string): string {
  if (level === 'critical') return `linear-gradient(to right, ${SAFE}, ${WARNING}, ${CRITICAL})`;
  if (level === 'warning') return `linear-gradient(to right, ${SAFE}, ${WARNING})`;
  return `linear-gradient(to right, ${SAFE}, ${SAFE})`;
}

const TYPE_COLORS: Partial<Record<SensorType, string>> = {
  temperature: CRITICAL,
  power: WARNING,
  clock: PRIMARY,
  voltage: SAFE,
  load: PRIMARY,
  fan: SAFE,
};

export function sensorTypeColor(sensorType: SensorType | string): string {
  return Object.hasOwn(TYPE_COLORS, sensorType) ? (TYPE_COLORS[sensorType as SensorType] as string) : PRIMARY;
}

export function confidenceColor(confidence: Confidence | string): string {
  if (confidence === 'high') return SAFE;
  if (confidence === 'medium') return WARNING;
  return 'rgba(255, 255, 255, 0.3)';
}
