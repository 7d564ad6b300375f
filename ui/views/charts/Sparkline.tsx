import { memo, useMemo } from 'react';
import type uPlot from 'uplot';
import { useSettings } from '../../state/storeHooks';
import { resolveRange, type RangeEnd } from './axisScale';
import { resolveCssColor, smoothPaths, UPlotCanvas, type ChartOptions } from './UPlotCanvas';

export interface SparklinePoint {
  time: number;
  [seriesKey: string]: number;
}

export interface SparklineProps {
  points: readonly SparklinePoint[];
  seriesKeys: readonly string[];
  colors: readonly string[];
  height?: number;
  range?: readonly [RangeEnd, RangeEnd];
  /** Stroke of every line, in CSS pixels. */
  lineWidth?: number;
}

const DEFAULT_RANGE: readonly [RangeEnd, RangeEnd] = [{ dataMinMinus: 1 }, { dataMaxPlus: 1 }];

/** A compact trend of one or more series: no axes, grid or tooltip. */
export const Sparkline = memo(function Sparkline({
  points,
  seriesKeys,
  colors,
  height = 48,
  range = DEFAULT_RANGE,
  lineWidth = 1.5,
}: SparklineProps) {
  // Colours may be theme variables, which the canvas only sees once resolved.
  const theme = useSettings((state) => state.theme);

  const options = useMemo((): ChartOptions => {
    const paths = smoothPaths();
    return {
      padding: [2, 2, 2, 2],
      legend: { show: false },
      cursor: { show: false },
      axes: [{ show: false }, { show: false }],
      scales: {
        x: { time: false },
        y: { range: (_u, min, max) => resolveRange(range, min, max) },
      },
      series: [
        {},
        ...seriesKeys.map((key, k) => ({
          label: key,
          stroke: resolveCssColor(colors[k % colors.length] ?? 'var(--accent-primary)'),
          width: lineWidth,
          points: { show: false },
          paths,
        })),
      ],
    };
    // theme: re-read the colour variables when the palette changes
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [seriesKeys, colors, range, lineWidth, theme]);

  const data = useMemo(
    () =>
      [
        points.map((_, i) => i),
        ...seriesKeys.map((key) => points.map((point) => (typeof point[key] === 'number' ? point[key] : null))),
      ] as uPlot.AlignedData,
    [points, seriesKeys],
  );

  if (points.length < 2) {
    return (
      <div className="sparkline-waiting" style={{ height }}>
        Awaiting more history data...
      </div>
    );
  }
  return <UPlotCanvas options={options} data={data} height={height} />;
});
