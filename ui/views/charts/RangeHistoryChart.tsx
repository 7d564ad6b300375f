import { memo, useMemo, useState } from 'react';
import uPlot from 'uplot';
import type { HistoryPoint } from '../../state/historyPrefill';
import type { SensorInfo } from '../../state/records';
import { useSettings } from '../../state/storeHooks';
import { formatSensorValue } from '../format/sensorValues';
import { axisKey, figuresBetween, rangeColumns } from './rangeSeries';
import { seriesColor } from './seriesPalette';
import { UPlotCanvas, type ChartOptions } from './UPlotCanvas';

const AXIS_TEXT = 'rgba(255, 255, 255, 0.6)';
const AXIS_LINE = 'rgba(255, 255, 255, 0.5)';
const GRID = { stroke: 'rgba(255, 255, 255, 0.1)', dash: [3, 3], width: 1 };
const AXIS_FONT = '11px Inter, sans-serif';

export interface RangeHistoryChartProps {
  ids: readonly string[];
  points: Readonly<Record<string, readonly HistoryPoint[]>>;
  sensors: readonly SensorInfo[];
  height: number;
}

/** Hex colour with an alpha, for the translucent min–max band under a line. */
function translucent(hex: string, alpha: number): string {
  const value = Number.parseInt(hex.slice(1), 16);
  return `rgba(${(value >> 16) & 255}, ${(value >> 8) & 255}, ${value & 255}, ${alpha})`;
}

/**
 * Recorded history over a chosen range: each sensor's mean as a line and, where a point
 * stands for a bucket of readings, its lowest to highest as a band. One axis per unit,
 * at most two; drag across the chart to zoom, double-click to see the whole range.
 */
export const RangeHistoryChart = memo(function RangeHistoryChart({
  ids,
  points,
  sensors,
  height,
}: RangeHistoryChartProps) {
  const unit = useSettings((state) => state.temperatureUnit);
  const byId = useMemo(() => new Map(sensors.map((sensor) => [sensor.id, sensor])), [sensors]);
  const columns = useMemo(() => rangeColumns(ids, points, byId, unit), [ids, points, byId, unit]);
  const [shown, setShown] = useState<[number, number] | null>(null);

  const key = ids.join('\n');
  const options = useMemo((): ChartOptions => {
    const axisKeys = [...new Set(ids.map((id) => axisKey(byId.get(id)?.sensorType ?? 'temperature')))];
    const typeOf = (axis: string) => ids.map((id) => byId.get(id)).find((s) => s && axisKey(s.sensorType) === axis);
    const series: uPlot.Series[] = [{}];
    const bands: uPlot.Band[] = [];
    ids.forEach((id, n) => {
      const color = seriesColor(n);
      const scale = axisKey(byId.get(id)?.sensorType ?? 'temperature');
      const base = series.length;
      series.push(
        { label: byId.get(id)?.name ?? id, scale, stroke: color, width: 2, points: { show: false }, spanGaps: false },
        { label: 'min', scale, stroke: 'transparent', width: 0, points: { show: false } },
        { label: 'max', scale, stroke: 'transparent', width: 0, points: { show: false } },
      );
      bands.push({ series: [base + 2, base + 1], fill: translucent(color, 0.18) });
    });
    return {
      padding: [10, 10, 10, 10],
      legend: { show: false },
      cursor: { drag: { x: true, y: false, setScale: true }, points: { show: false } },
      scales: { x: { time: true } },
      axes: [
        { stroke: AXIS_TEXT, font: AXIS_FONT, grid: GRID, ticks: { stroke: AXIS_LINE, width: 1, size: 5 } },
        ...axisKeys.map((scale, side) => {
          const sample = typeOf(scale);
          return {
            scale,
            side: side === 0 ? 3 : 1,
            size: 72,
            stroke: AXIS_TEXT,
            font: AXIS_FONT,
            grid: side === 0 ? GRID : { show: false },
            ticks: { stroke: AXIS_LINE, width: 1, size: 5 },
            values: (_u: uPlot, splits: number[]) =>
              splits.map((v) =>
                sample?.sensorType === 'temperature'
                  ? `${Math.round(v)}°${unit === 'F' ? 'F' : 'C'}`
                  : formatSensorValue(v, sample?.sensorType ?? ''),
              ),
          };
        }),
      ],
      series,
      bands,
      hooks: {
        setScale: [
          (u: uPlot, scale: string) => {
            if (scale !== 'x') return;
            const min = u.scales.x?.min;
            const max = u.scales.x?.max;
            if (min !== undefined && max !== undefined) setShown([min, max]);
          },
        ],
      },
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- `key` stands for `ids`.
  }, [key, byId, unit]);

  const data = useMemo(
    () =>
      [columns.times, ...columns.series.flatMap((one) => [one.mean, one.min, one.max])] as unknown as uPlot.AlignedData,
    [columns],
  );

  const from = shown?.[0] ?? -Infinity;
  const to = shown?.[1] ?? Infinity;
  const format = (id: string, value: number) => {
    const type = byId.get(id)?.sensorType ?? '';
    return type === 'temperature' ? `${value.toFixed(1)}°${unit === 'F' ? 'F' : 'C'}` : formatSensorValue(value, type);
  };

  return (
    <div className="history-chart range-chart" onDoubleClick={() => setShown(null)}>
      <UPlotCanvas options={options} data={data} height={height} />
      <ul className="range-chart-legend">
        {ids.map((id, n) => {
          const figures = figuresBetween(columns, n, from, to);
          return (
            <li key={id} style={{ color: seriesColor(n) }}>
              <span className="range-chart-legend-name">{byId.get(id)?.name ?? id}</span>
              {figures === null ? (
                <span className="range-chart-legend-figures">no data</span>
              ) : (
                <span className="range-chart-legend-figures">
                  min {format(id, figures.min)} · max {format(id, figures.max)} · mean {format(id, figures.mean)}
                </span>
              )}
            </li>
          );
        })}
      </ul>
    </div>
  );
});
