import { memo, useMemo, useState } from 'react';
import type uPlot from 'uplot';
import type { SensorInfo, SensorReading } from '../../state/records';
import { useSettings } from '../../state/storeHooks';
import { toDecimals } from '../format/numbers';
import { unitLetter } from '../format/sensorValues';
import { formatReadingTime } from '../format/time';
import { resolveRange, thinLabelIndices } from './axisScale';
import { buildChartRows, referenceLines, type ReferenceLine } from './chartRows';
import { seriesColor } from './seriesPalette';
import { smoothPaths, UPlotCanvas, type ChartOptions } from './UPlotCanvas';

const CHART_HEIGHT = 320;
const AXIS_TEXT = 'rgba(255, 255, 255, 0.6)';
const AXIS_LINE = 'rgba(255, 255, 255, 0.5)';
const GRID = { stroke: 'rgba(255, 255, 255, 0.1)', dash: [3, 3], width: 1 };
const AXIS_FONT = '11px Inter, sans-serif';
/** Room for one "HH:MM:SS" label at 11 px plus a gap. */
const TIME_LABEL_WIDTH = 64;

const AXES = {
  C: { range: [0, 110] as const, ticks: [0, 25, 50, 75, 90, 110] },
  F: { range: [32, 230] as const, ticks: [32, 75, 120, 165, 200, 230] },
};

export interface TemperatureHistoryChartProps {
  selectedIds: readonly string[];
  history: ReadonlyMap<string, readonly SensorReading[]>;
  sensors: readonly SensorInfo[];
  /** Degrees Celsius. */
  warningThreshold?: number;
  /** Degrees Celsius. */
  criticalThreshold?: number;
  height?: number;
}

interface Hover {
  index: number;
  left: number;
  top: number;
}

function thresholdPlugin(lines: readonly ReferenceLine[]): uPlot.Plugin {
  return {
    hooks: {
      draw: (u) => {
        const { ctx, bbox } = u;
        const ratio = typeof devicePixelRatio === 'number' ? devicePixelRatio : 1;
        ctx.save();
        ctx.globalAlpha = 0.7;
        ctx.lineWidth = ratio;
        ctx.setLineDash([6 * ratio, 4 * ratio]);
        ctx.font = `${10 * ratio}px Inter, sans-serif`;
        ctx.textAlign = 'right';
        ctx.textBaseline = 'bottom';
        for (const line of lines) {
          const y = Math.round(u.valToPos(line.value, 'y', true));
          if (y < bbox.top || y > bbox.top + bbox.height) continue;
          ctx.strokeStyle = line.color;
          ctx.beginPath();
          ctx.moveTo(bbox.left, y);
          ctx.lineTo(bbox.left + bbox.width, y);
          ctx.stroke();
          ctx.globalAlpha = 1;
          ctx.fillStyle = line.color;
          ctx.fillText(line.label, bbox.left + bbox.width, y - 2 * ratio);
          ctx.globalAlpha = 0.7;
        }
        ctx.restore();
      },
    },
  };
}

/** Up to four temperature histories over the last 30 minutes, with the two limits. */
export const TemperatureHistoryChart = memo(function TemperatureHistoryChart({
  selectedIds,
  history,
  sensors,
  warningThreshold = 75,
  criticalThreshold = 90,
  height = CHART_HEIGHT,
}: TemperatureHistoryChartProps) {
  const unit = useSettings((state) => state.temperatureUnit);
  const letter = unitLetter(unit);
  const [hover, setHover] = useState<Hover | null>(null);

  const { plotted, rows } = useMemo(() => buildChartRows(selectedIds, history, unit), [selectedIds, history, unit]);
  const plottedKey = plotted.join('\n');

  // Rows sit evenly along the axis by position; their times travel as a hidden series so
  // the axis can label them without rebuilding the chart on every batch.
  const data = useMemo(
    () =>
      [
        rows.map((_, i) => i),
        rows.map((row) => row.time),
        ...plotted.map((id) => rows.map((row) => row.values[id] ?? null)),
      ] as uPlot.AlignedData,
    [rows, plotted],
  );

  const options = useMemo((): ChartOptions => {
    const axis = AXES[letter];
    const paths = smoothPaths();
    const ids = plottedKey === '' ? [] : plottedKey.split('\n');
    return {
      // The right margin leaves room for half of the last time label, which is always shown.
      padding: [10, 32, 10, 10],
      legend: { show: false },
      cursor: {
        y: false,
        points: { show: false },
        drag: { x: false, y: false, setScale: false },
      },
      scales: {
        x: { time: false, range: (_u, min, max) => [min ?? 0, Math.max(max ?? 1, (min ?? 0) + 1)] },
        y: { range: (_u, min, max) => resolveRange(axis.range, min, max) },
        time: { auto: false, range: [0, 1] },
      },
      axes: [
        {
          stroke: AXIS_TEXT,
          font: AXIS_FONT,
          grid: GRID,
          ticks: { stroke: AXIS_LINE, width: 1, size: 5 },
          border: { show: true, stroke: AXIS_LINE, width: 1 },
          splits: (u) => {
            const width = u.bbox.width / (typeof devicePixelRatio === 'number' ? devicePixelRatio : 1);
            return thinLabelIndices(u.data[0].length, width, TIME_LABEL_WIDTH);
          },
          values: (u, splits) =>
            splits.map((i) => {
              const time = u.data[1]?.[i];
              return typeof time === 'number' ? formatReadingTime(time) : '';
            }),
        },
        {
          stroke: AXIS_TEXT,
          font: AXIS_FONT,
          size: 56,
          grid: GRID,
          ticks: { stroke: AXIS_LINE, width: 1, size: 5 },
          border: { show: true, stroke: AXIS_LINE, width: 1 },
          splits: () => axis.ticks,
          values: (_u, splits) => splits.map((v) => `${v}°${letter}`),
        },
      ],
      series: [
        {},
        { label: 'time', scale: 'time', show: false },
        ...ids.map((id, n) => ({
          label: id,
          stroke: seriesColor(n),
          width: 2,
          points: { show: false },
          spanGaps: false,
          paths,
        })),
      ],
      plugins: [thresholdPlugin(referenceLines(warningThreshold, criticalThreshold, unit))],
      hooks: {
        setCursor: [
          (u) => {
            const { idx, left, top } = u.cursor;
            setHover(
              idx == null
                ? null
                : { index: idx, left: (left ?? 0) + u.over.offsetLeft, top: (top ?? 0) + u.over.offsetTop },
            );
          },
        ],
      },
    };
  }, [plottedKey, letter, unit, warningThreshold, criticalThreshold]);

  const names = useMemo(() => new Map(sensors.map((sensor) => [sensor.id, sensor.name])), [sensors]);
  const hoveredRow = hover ? rows[hover.index] : undefined;

  return (
    <div className="history-chart" onMouseLeave={() => setHover(null)}>
      <UPlotCanvas options={options} data={data} height={height} />
      {hover && hoveredRow && (
        <div className="chart-tooltip" style={{ left: hover.left + 26, top: hover.top + 26 }}>
          <div className="chart-tooltip-time">{formatReadingTime(hoveredRow.time)}</div>
          {plotted.map((id, n) =>
            hoveredRow.values[id] === undefined ? null : (
              <div key={id} className="chart-tooltip-line" style={{ color: seriesColor(n) }}>
                {names.get(id) ?? id}: {toDecimals(hoveredRow.values[id] as number, 1)}°{letter}
              </div>
            ),
          )}
        </div>
      )}
    </div>
  );
});
