import type { SensorReading } from '../../../state/records';
import type { SparklinePoint } from '../../charts/Sparkline';

/** A trend shows the last 60 entries of a sensor's history: two minutes at a 2 s pace. */
export const TREND_LENGTH = 60;
export const TREND_KEY = 'value';

/**
 * The newest `TREND_LENGTH` entries, oldest first, as one-series sparkline points. An entry
 * without a value leaves a gap in the line.
 */
export function trendPoints(
  history: readonly SensorReading[] | undefined,
  toDisplay: (value: number) => number = (value) => value,
): SparklinePoint[] {
  return (history ?? []).slice(-TREND_LENGTH).map((entry): SparklinePoint => {
    const point: SparklinePoint = { time: entry.timestamp };
    if (typeof entry.temperature === 'number') point[TREND_KEY] = toDisplay(entry.temperature);
    return point;
  });
}
