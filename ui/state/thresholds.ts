// Temperature limits and the one rule that turns a value into a level. Limits are always
// degrees Celsius; conversion happens only when something is shown.

export interface ThresholdPair {
  warning: number;
  critical: number;
}

export type AlertLevel = 'normal' | 'warning' | 'critical';

export type ThresholdMap = Readonly<Record<string, ThresholdPair>>;

/** A sensor's own limits when it has an override, otherwise the defaults. */
export function thresholdsFor(
  sensorId: string,
  thresholds: ThresholdMap,
  defaultThresholds: ThresholdPair,
): ThresholdPair {
  return Object.hasOwn(thresholds, sensorId) ? (thresholds[sensorId] as ThresholdPair) : defaultThresholds;
}

/** Both limits include equality; anything that is not a number is "normal". */
export function temperatureLevel(value: number | null | undefined, pair: ThresholdPair): AlertLevel {
  // null would compare as 0 in JavaScript, so only real numbers take part.
  if (typeof value !== 'number') return 'normal';
  if (value >= pair.critical) return 'critical';
  if (value >= pair.warning) return 'warning';
  return 'normal';
}
