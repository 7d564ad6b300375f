import { memo } from 'react';
import type { RangeEnd } from '../../charts/axisScale';
import { Sparkline, type SparklinePoint } from '../../charts/Sparkline';
import { TREND_KEY } from './trendPoints';

const SERIES_KEYS = [TREND_KEY];

export interface TrendPanelProps {
  title: string;
  points: readonly SparklinePoint[];
  /** One-element list, so its identity can stay the same from one redraw to the next. */
  colors: readonly string[];
  range: readonly [RangeEnd, RangeEnd];
  height: number;
}

/** A headed panel with the short trend of one sensor. */
export const TrendPanel = memo(function TrendPanel({ title, points, colors, range, height }: TrendPanelProps) {
  return (
    <section className="trend-panel glass">
      <h3 className="trend-panel-title">{title}</h3>
      <Sparkline points={points} seriesKeys={SERIES_KEYS} colors={colors} range={range} height={height} />
    </section>
  );
});
