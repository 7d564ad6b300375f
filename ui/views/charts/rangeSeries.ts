// The recorded history of the Charts page's longer ranges: which sensors may be drawn
// together, the chart's columns, and each series' figures over the shown part.
import type { HistoryPoint } from '../../state/historyPrefill';
import type { SensorInfo, SensorType } from '../../state/records';
import { convertTemperature } from '../format/sensorValues';

/** Different units need axes of their own, and a chart has two sides. */
export const MAX_UNITS = 2;

/** The axis a sensor type is drawn against; types in the same unit share one. */
export function axisKey(type: SensorType): string {
  return type === 'factor' ? 'factor' : type;
}

/** Whether `sensor` may join `selected` without a third axis. */
export function fitsAxes(selected: readonly SensorInfo[], sensor: SensorInfo): boolean {
  const keys = new Set(selected.map((s) => axisKey(s.sensorType)));
  keys.add(axisKey(sensor.sensorType));
  return keys.size <= MAX_UNITS;
}

export interface RangeColumns {
  /** Seconds since the epoch, as uPlot's time axis counts. */
  times: number[];
  /** Per sensor, in the order asked: mean, min and max at each time, null where none. */
  series: { id: string; mean: (number | null)[]; min: (number | null)[]; max: (number | null)[] }[];
}

/** Aligns the sensors' points on the union of their times, converting temperatures to `unit`. */
export function rangeColumns(
  ids: readonly string[],
  points: Readonly<Record<string, readonly HistoryPoint[]>>,
  sensors: ReadonlyMap<string, SensorInfo>,
  unit: string,
): RangeColumns {
  const times = [...new Set(ids.flatMap((id) => (points[id] ?? []).map(([t]) => t)))].sort((a, b) => a - b);
  const position = new Map(times.map((t, i) => [t, i]));
  const series = ids.map((id) => {
    const convert = (value: number | null) =>
      value === null ? null : sensors.get(id)?.sensorType === 'temperature' ? convertTemperature(value, unit) : value;
    const mean: (number | null)[] = times.map(() => null);
    const min = [...mean];
    const max = [...mean];
    for (const [t, low, average, high] of points[id] ?? []) {
      const i = position.get(t) as number;
      min[i] = convert(low);
      mean[i] = convert(average);
      max[i] = convert(high);
    }
    return { id, mean, min, max };
  });
  return { times: times.map((t) => t / 1000), series };
}

export interface SeriesFigures {
  min: number;
  max: number;
  mean: number;
}

/** Lowest, highest and mean of one series between two times (seconds); null without points. */
export function figuresBetween(columns: RangeColumns, index: number, from: number, to: number): SeriesFigures | null {
  const one = columns.series[index];
  if (!one) return null;
  let low = Infinity;
  let high = -Infinity;
  let sum = 0;
  let count = 0;
  columns.times.forEach((t, i) => {
    const mean = one.mean[i];
    if (t < from || t > to || mean === null || mean === undefined) return;
    low = Math.min(low, one.min[i] ?? mean);
    high = Math.max(high, one.max[i] ?? mean);
    sum += mean;
    count += 1;
  });
  return count === 0 ? null : { min: low, max: high, mean: sum / count };
}
