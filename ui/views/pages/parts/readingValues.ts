// Reading values as the pages use them. A reading whose value the back end could not
// express arrives as null and counts as no value at all.
import type { SensorInfo, SensorReading } from '../../../state/records';
import { TREND_LENGTH } from './trendPoints';

export type LatestReadings = ReadonlyMap<string, SensorReading>;
export type History = ReadonlyMap<string, readonly SensorReading[]>;

/** The newest value of `sensor`, or `fallback` when there is no sensor, reading or value. */
export function latestValue(latestReadings: LatestReadings, sensor: SensorInfo | undefined, fallback: number): number {
  const value = sensor ? latestReadings.get(sensor.id)?.temperature : undefined;
  return typeof value === 'number' ? value : fallback;
}

/**
 * A headline figure: null when the machine has no such sensor, so nothing is shown as if
 * measured; otherwise the newest value, or `fallback` until one has arrived.
 */
export function sensorFigure(
  latestReadings: LatestReadings,
  sensor: SensorInfo | undefined,
  fallback: number,
): number | null {
  return sensor ? latestValue(latestReadings, sensor, fallback) : null;
}

/** Every timestamp of the given histories once, ascending, keeping the newest `limit`. */
export function sharedTimestamps(lists: readonly (readonly SensorReading[])[], limit = TREND_LENGTH): number[] {
  const times = new Set<number>();
  for (const list of lists) for (const entry of list) times.add(entry.timestamp);
  return [...times].sort((a, b) => a - b).slice(-limit);
}

/**
 * A history's values by timestamp. When two entries share a timestamp, `keep` says which
 * of them counts; a null value is absent.
 */
export function valuesByTime(entries: readonly SensorReading[], keep: 'first' | 'last'): Map<number, number> {
  const byTime = new Map<number, number | null>();
  for (const entry of entries) {
    if (keep === 'first' && byTime.has(entry.timestamp)) continue;
    byTime.set(entry.timestamp, entry.temperature);
  }
  const values = new Map<number, number>();
  for (const [time, value] of byTime) if (typeof value === 'number') values.set(time, value);
  return values;
}
