import { useMemo } from 'react';
import { useSensorData } from '../../state/useSensorData';
import { useSensors } from '../../state/storeHooks';
import { RingGauge } from '../charts/RingGauge';
import { Sparkline, type SparklinePoint } from '../charts/Sparkline';
import { SeriesPalette } from '../charts/seriesPalette';
import { GlassCard } from '../widgets/GlassCard';
import { CategorySensors } from './CategorySensors';

const TREND_KEYS = ['cpu-core-0', 'cpu-core-1', 'cpu-core-2', 'cpu-core-3'];
const TREND_LENGTH = 60;

export function CpuPage() {
  useSensorData();
  const usage = useSensors((state) => state.cpuMetrics?.usage['cpu-total'] ?? 0);
  const history = useSensors((state) => state.history);
  const points = useMemo(() => {
    const lists = TREND_KEYS.map((key) => (history.get(key) ?? []).slice(-TREND_LENGTH));
    const length = Math.max(0, ...lists.map((list) => list.length));
    return Array.from({ length }, (_, i): SparklinePoint => {
      const point: SparklinePoint = { time: lists[0]?.[i]?.timestamp ?? i };
      TREND_KEYS.forEach((key, k) => {
        const value = lists[k]?.[i]?.temperature;
        if (typeof value === 'number') point[key] = value;
      });
      return point;
    });
  }, [history]);

  return (
    <div className="page-stack">
      <div className="page-row">
        <RingGauge value={usage} label="CPU Usage" unit="%" />
        <GlassCard animate={false} className="page-trend">
          <Sparkline points={points} seriesKeys={TREND_KEYS} colors={SeriesPalette} height={96} />
        </GlassCard>
      </div>
      <CategorySensors category="CPU" emptyTitle="No CPU Sensors" />
    </div>
  );
}
