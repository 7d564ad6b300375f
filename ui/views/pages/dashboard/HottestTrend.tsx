import { memo, useMemo } from 'react';
import type { SensorReading } from '../../../state/records';
import type { RangeEnd } from '../../charts/axisScale';
import { Sparkline } from '../../charts/Sparkline';
import { CRITICAL } from '../../format/colors';
import { convertTemperature } from '../../format/sensorValues';
import { GlassCard } from '../../widgets/GlassCard';
import { FadeIn } from '../parts/FadeIn';
import { TREND_KEY, trendPoints } from '../parts/trendPoints';

const SERIES_KEYS = [TREND_KEY];
const COLORS = [CRITICAL];
const RANGE: readonly [RangeEnd, RangeEnd] = [{ dataMinMinus: 2 }, { dataMaxPlus: 2 }];

export interface HottestTrendProps {
  /** At least two entries. */
  history: readonly SensorReading[];
  name: string;
  unit: string;
}

export const HottestTrend = memo(function HottestTrend({ history, name, unit }: HottestTrendProps) {
  const points = useMemo(() => trendPoints(history, (value) => convertTemperature(value, unit)), [history, unit]);
  return (
    <FadeIn delay={0.2}>
      <GlassCard animate={false} className="hottest-trend">
        <div className="hottest-trend-header">
          <span className="panel-label">Hottest Sensor Trend (last 2 min)</span>
          <span className="hottest-trend-name">{name}</span>
        </div>
        <Sparkline points={points} seriesKeys={SERIES_KEYS} colors={COLORS} range={RANGE} height={48} lineWidth={2} />
      </GlassCard>
    </FadeIn>
  );
});
