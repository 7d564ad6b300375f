// The rules a preference change must pass; the first rule that fails names the error.
import type { AlertRule, LevelLimits } from './alertRules';
import type { ThresholdPair } from './thresholds';

export function validatePollingInterval(seconds: number): void {
  if (seconds < 1 || seconds > 60) throw new Error('Polling interval must be between 1 and 60 seconds');
  if (!Number.isFinite(seconds)) throw new Error('Polling interval must be a finite number');
}

export function validateThresholds(pair: ThresholdPair): void {
  const { warning, critical } = pair;
  if (!Number.isFinite(warning) || !Number.isFinite(critical)) {
    throw new Error('Threshold values must be finite numbers');
  }
  if (warning < 0 || warning > 150) throw new Error('Warning threshold must be between 0 and 150°C');
  if (critical < 0 || critical > 150) throw new Error('Critical threshold must be between 0 and 150°C');
  if (warning >= critical) throw new Error('Warning threshold must be less than critical threshold');
}

export function validateCooldown(seconds: number): void {
  if (!Number.isFinite(seconds)) throw new Error('Cooldown must be a finite number');
  if (seconds < 60) throw new Error('Notification cooldown must be at least 60 seconds');
}

/** Longest label a user may give a sensor, in characters. */
export const SENSOR_LABEL_MAX_LENGTH = 64;

/** The label as it is kept: without surrounding blanks; empty means the sensor's own name. */
export function validateSensorLabel(label: string): string {
  if (typeof label !== 'string') throw new Error('Sensor label must be text');
  const trimmed = label.trim();
  if ([...trimmed].length > SENSOR_LABEL_MAX_LENGTH) {
    throw new Error(`Sensor label must be at most ${SENSOR_LABEL_MAX_LENGTH} characters`);
  }
  return trimmed;
}

// Stored sensor preferences are cleaned entry by entry: one malformed label or id is
// dropped on its own rather than costing the user every other one.

/** The stored labels that would pass `validateSensorLabel` and are not empty. */
export function storedSensorLabels(stored: Readonly<Record<string, unknown>>): Record<string, string> {
  const labels: Record<string, string> = {};
  for (const [sensorId, label] of Object.entries(stored)) {
    if (typeof label !== 'string') continue;
    const trimmed = label.trim();
    if (trimmed !== '' && [...trimmed].length <= SENSOR_LABEL_MAX_LENGTH) labels[sensorId] = trimmed;
  }
  return labels;
}

/** The stored ids that are non-empty text, each once, in stored order. */
export function storedSensorIds(stored: readonly unknown[]): string[] {
  return [...new Set(stored.filter((id): id is string => typeof id === 'string' && id !== ''))];
}

const MAX_HOLD_SECONDS = 3600;

export function validateHoldSeconds(seconds: number): void {
  if (!Number.isFinite(seconds) || seconds < 0 || seconds > MAX_HOLD_SECONDS) {
    throw new Error(`Hold time must be between 0 and ${MAX_HOLD_SECONDS} seconds`);
  }
}

export function validateHysteresis(margin: number): void {
  if (!Number.isFinite(margin) || margin < 0) throw new Error('Hysteresis must be a number of at least 0');
}

const isLimit = (value: unknown) => value === null || (typeof value === 'number' && Number.isFinite(value));
const present = (limits: LevelLimits | undefined) =>
  limits === undefined ? [] : [limits.warning, limits.critical].filter((limit): limit is number => limit !== null);

/**
 * A rule's limits are finite or absent, the critical level lies beyond the warning one in
 * its direction, and every low limit lies under every high one. `aboveOfSensor` stands
 * for the sensor's high limits kept elsewhere (a temperature's threshold pair).
 */
export function validateAlertRule(rule: AlertRule, aboveOfSensor?: LevelLimits): void {
  for (const limits of [rule.above, rule.below]) {
    if (limits === undefined) continue;
    if (typeof limits !== 'object' || limits === null || !isLimit(limits.warning) || !isLimit(limits.critical)) {
      throw new Error('Limit values must be finite numbers');
    }
  }
  const { above, below } = rule;
  if (above && above.warning !== null && above.critical !== null && above.warning >= above.critical) {
    throw new Error('The high warning limit must be less than the high critical limit');
  }
  if (below && below.warning !== null && below.critical !== null && below.warning <= below.critical) {
    throw new Error('The low warning limit must be greater than the low critical limit');
  }
  const high = present(aboveOfSensor ?? above);
  const low = present(below);
  if (high.length > 0 && low.length > 0 && Math.max(...low) >= Math.min(...high)) {
    throw new Error('Low limits must be less than high limits');
  }
  if (rule.holdSeconds !== undefined) validateHoldSeconds(rule.holdSeconds);
  if (rule.hysteresis !== undefined) validateHysteresis(rule.hysteresis);
}
