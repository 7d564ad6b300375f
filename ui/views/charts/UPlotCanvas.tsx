import { useLayoutEffect, useRef } from 'react';
import uPlot from 'uplot';

export type ChartOptions = Omit<uPlot.Options, 'width' | 'height'>;

interface UPlotCanvasProps {
  options: ChartOptions;
  data: uPlot.AlignedData;
  height: number;
}

/**
 * Hosts one uPlot chart at the full width of its box. The chart is rebuilt only when its
 * options change; new data is handed to the existing chart.
 */
export function UPlotCanvas({ options, data, height }: UPlotCanvasProps) {
  const box = useRef<HTMLDivElement>(null);
  const chart = useRef<uPlot | null>(null);
  const latestData = useRef<uPlot.AlignedData | null>(null);

  useLayoutEffect(() => {
    const element = box.current as HTMLDivElement;
    const empty = options.series.map(() => []) as unknown as uPlot.AlignedData;
    const plot = new uPlot({ ...options, width: element.clientWidth, height }, latestData.current ?? empty, element);
    chart.current = plot;
    const observer =
      typeof ResizeObserver === 'undefined'
        ? null
        : new ResizeObserver(() => plot.setSize({ width: element.clientWidth, height }));
    observer?.observe(element);
    return () => {
      observer?.disconnect();
      plot.destroy();
      chart.current = null;
    };
  }, [options, height]);

  useLayoutEffect(() => {
    latestData.current = data;
    chart.current?.setData(data);
  }, [data]);

  return <div ref={box} className="uplot-box" style={{ height }} />;
}

/** Canvas cannot read CSS variables, so a `var(--name)` colour is looked up on the root. */
export function resolveCssColor(color: string): string {
  const match = /^var\((--[\w-]+)\)$/.exec(color.trim());
  if (!match || typeof document === 'undefined') return color;
  return (
    getComputedStyle(document.documentElement)
      .getPropertyValue(match[1] as string)
      .trim() || color
  );
}

export function smoothPaths(): uPlot.Series.PathBuilder | undefined {
  return uPlot.paths.spline?.();
}
