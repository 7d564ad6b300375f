// The rows of the temperature history chart: one per distinct timestamp of the plotted
// sensors within the last 30 minutes, each holding the value of every sensor that has an
// entry at exactly that time.
import type { SensorReading } from '../../state/records';
import { convertTemperature } from '../format/sensorValues';

export const CHART_WINDOW_MS = 30 * 60 * 1000;
export const MAX_PLOTTED_SENSORS = 4;

export interface ChartRow {
  time: number;
  /** Display-unit values by sensor id; a sensor without an entry at this time is absent. */
  values: Readonly<Record<string, number>>;
}

export interface ChartRows {
  plotted: readonly string[];
  rows: readonly ChartRow[];
}

export function buildChartRows(
  selectedIds: readonly string[],
  history: ReadonlyMap<string, readonly SensorReading[]>,
  unit: string,
): ChartRows {
  const plotted = selectedIds.slice(0, MAX_PLOTTED_SENSORS);
  // Later entries overwrite earlier ones, so of two entries with one timestamp the later counts.
  const bySensor = plotted.map((id) => {
    const byTime = new Map<number, number | null>();
    for (const entry of history.get(id) ?? []) byTime.set(entry.timestamp, entry.temperature);
    return byTime;
  });
  // A typed array sorts numbers without a comparator call per pair: 900 rows on every batch.
  const distinct = new Set<number>();
  for (const byTime of bySensor) for (const time of byTime.keys()) distinct.add(time);
  const times = Float64Array.from(distinct).sort();
  if (times.length === 0) return { plotted, rows: [] };

  const oldest = (times[times.length - 1] as number) - CHART_WINDOW_MS;
  const rows: ChartRow[] = [];
  for (const time of times.subarray(times.findIndex((time) => time >= oldest))) {
    const values: Record<string, number> = {};
    plotted.forEach((id, n) => {
      const value = bySensor[n]?.get(time);
      if (typeof value === 'number') values[id] = convertTemperature(value, unit);
    });
    rows.push({ time, values });
  }
  return { plotted, rows };
}

export interface ReferenceLine {
  label: 'Warning' | 'Critical';
  color: string;
  /** In the display unit. */
  value: number;
}

/** The two dashed limit lines; the limits are Celsius, the lines sit in the display unit. */
export function referenceLines(warningCelsius: number, criticalCelsius: number, unit: string): ReferenceLine[] {
  return [
    { label: 'Warning', color: '#ffaa00', value: convertTemperature(warningCelsius, unit) },
    { label: 'Critical', color: '#ff3366', value: convertTemperature(criticalCelsius, unit) },
  ];
}
