// Alert rules for any sensor: limits above and below, the hold time before an alert is
// raised and the hysteresis before it clears or steps down. Temperature sensors keep their
// pair of `thresholds` (or the default pair) as their "above" limits, so that stored
// settings of older versions mean what they meant; values are in the unit of the sensor's
// type, and temperatures in degrees Celsius.
import type { SensorInfo, SensorReading, SensorType } from './records';
import { isEstimated } from './records';
import { thresholdsFor, type AlertLevel, type ThresholdMap, type ThresholdPair } from './thresholds';

export type LimitDirection = 'above' | 'below';

/** A missing level is null: a rule may watch only the critical limit, say. */
export interface LevelLimits {
  warning: number | null;
  critical: number | null;
}

export interface AlertRule {
  /** Ignored for temperature sensors, whose "above" limits are their threshold pair. */
  above?: LevelLimits;
  below?: LevelLimits;
  /** Overrides of the global defaults. */
  holdSeconds?: number;
  hysteresis?: number;
}

export type AlertRuleMap = Readonly<Record<string, AlertRule>>;

/** What, besides the temperature pairs, decides a sensor's alerts. */
export interface AlertRuleSettings {
  alertRules: AlertRuleMap;
  alertHoldSeconds: number;
  alertHysteresis: number;
}

export const NO_ALERT_RULES: AlertRuleSettings = Object.freeze({
  alertRules: {},
  alertHoldSeconds: 0,
  alertHysteresis: 0,
});

/** Everything the engine needs for one sensor. */
export interface SensorLimits {
  above: LevelLimits | null;
  below: LevelLimits | null;
  holdSeconds: number;
  hysteresis: number;
}

/**
 * Values a working sensor of the type can report; anything outside is a glitch of the
 * sensor or its driver (255 °C, 65535 RPM) and raises nothing.
 */
export const PLAUSIBLE_RANGE: Readonly<Record<SensorType, readonly [number, number]>> = {
  temperature: [-55, 150],
  fan: [0, 30_000],
  power: [0, 5_000],
  clock: [0, 20_000],
  load: [0, 100],
  voltage: [-100, 100],
  throughput: [0, 1e12],
  data: [0, 1e9],
  smallData: [0, 1e9],
  factor: [0, 1_000],
  level: [-1e6, 1e6],
};

const LEVEL_RANK: Record<AlertLevel, number> = { normal: 0, warning: 1, critical: 2 };
export const higherLevel = (a: AlertLevel, b: AlertLevel): AlertLevel => (LEVEL_RANK[a] >= LEVEL_RANK[b] ? a : b);
const lowerLevel = (a: AlertLevel, b: AlertLevel): AlertLevel => (LEVEL_RANK[a] <= LEVEL_RANK[b] ? a : b);

/** The value of a reading that may raise an alert, or null for an estimated, non-finite or implausible one. */
export function usableValue(reading: SensorReading, sensorType: SensorType): number | null {
  const value = reading.temperature;
  if (isEstimated(reading) || typeof value !== 'number' || !Number.isFinite(value)) return null;
  const [lowest, highest] = PLAUSIBLE_RANGE[sensorType] ?? [-Infinity, Infinity];
  return value >= lowest && value <= highest ? value : null;
}

/** The sensor's limits, or null when nothing watches it (a non-temperature sensor without a rule). */
export function limitsFor(
  sensor: Pick<SensorInfo, 'id' | 'sensorType'>,
  thresholds: ThresholdMap,
  defaultThresholds: ThresholdPair,
  settings: AlertRuleSettings,
): SensorLimits | null {
  const rule = Object.hasOwn(settings.alertRules, sensor.id) ? settings.alertRules[sensor.id] : undefined;
  const above =
    sensor.sensorType === 'temperature'
      ? thresholdsFor(sensor.id, thresholds, defaultThresholds)
      : (rule?.above ?? null);
  const below = rule?.below ?? null;
  if (above === null && below === null) return null;
  return {
    above,
    below,
    holdSeconds: rule?.holdSeconds ?? settings.alertHoldSeconds,
    hysteresis: rule?.hysteresis ?? settings.alertHysteresis,
  };
}

interface LevelCrossed {
  level: AlertLevel;
  direction: LimitDirection;
  /** The limit of `level`; NaN when the level is normal. */
  limit: number;
}

function isBeyond(value: number, limit: number | null, direction: LimitDirection, margin: number): boolean {
  return limit !== null && (direction === 'above' ? value >= limit - margin : value <= limit + margin);
}

// Runs for every watched sensor of every batch, so it makes no closures.
function crossedIn(value: number, limits: LevelLimits | null, direction: LimitDirection, margin: number): LevelCrossed {
  if (limits !== null && isBeyond(value, limits.critical, direction, margin)) {
    return { level: 'critical', direction, limit: limits.critical as number };
  }
  if (limits !== null && isBeyond(value, limits.warning, direction, margin)) {
    return { level: 'warning', direction, limit: limits.warning as number };
  }
  return { level: 'normal', direction, limit: NaN };
}

/**
 * The level of `value`, counting each limit as reached `margin` before it (the hysteresis
 * of an alert already in force). Limits include equality; "above" wins a tie.
 */
function levelCrossed(value: number, limits: SensorLimits, margin = 0): LevelCrossed {
  const above = crossedIn(value, limits.above, 'above', margin);
  const below = crossedIn(value, limits.below, 'below', margin);
  return LEVEL_RANK[below.level] > LEVEL_RANK[above.level] ? below : above;
}

/** The limit of `level` in `direction`, as the record of an alert names it. */
export function limitOf(limits: SensorLimits, direction: LimitDirection, level: AlertLevel): number {
  const pair = direction === 'above' ? limits.above : limits.below;
  const limit = level === 'critical' ? pair?.critical : level === 'warning' ? pair?.warning : null;
  return limit ?? NaN;
}

/** Since when a sensor's reading has been at or past each level, without a break. */
export interface ConditionSince {
  warning: number | null;
  critical: number | null;
}

export interface LevelStep {
  /** The level the alert should be at now. */
  level: AlertLevel;
  direction: LimitDirection;
  /** The value is back past every limit by the hysteresis: a dismissal may end. */
  clearOfLimits: boolean;
  /** `since` itself when nothing changed. */
  since: ConditionSince;
}

const NEVER: ConditionSince = Object.freeze({ warning: null, critical: null });

function heldSince(start: number | null, time: number, holdSeconds: number): boolean {
  return start !== null && time - start >= holdSeconds * 1000;
}

function heldLevel(since: ConditionSince, time: number, holdSeconds: number): AlertLevel {
  if (heldSince(since.critical, time, holdSeconds)) return 'critical';
  if (heldSince(since.warning, time, holdSeconds)) return 'warning';
  return 'normal';
}

/**
 * Where an alert at `current` goes with `value` at `time`: up to a level only once the
 * value has been at or past it for the hold time, down only once it is back past the limit
 * by the hysteresis.
 */
export function stepLevel(
  value: number,
  limits: SensorLimits,
  current: AlertLevel,
  since: ConditionSince = NEVER,
  time: number,
): LevelStep {
  const reached = levelCrossed(value, limits);
  const warning = reached.level === 'normal' ? null : (since.warning ?? time);
  const critical = reached.level === 'critical' ? (since.critical ?? time) : null;
  const next = since.warning === warning && since.critical === critical ? since : { warning, critical };
  const held = heldLevel(next, time, limits.holdSeconds);
  const kept = levelCrossed(value, limits, limits.hysteresis);
  const level = higherLevel(held, lowerLevel(current, kept.level));
  const direction = level === held && held !== 'normal' ? reached.direction : kept.direction;
  return { level, direction, clearOfLimits: kept.level === 'normal', since: next };
}
