import { useMemo } from 'react';
import { useSensors, useSettings } from '../../state/storeHooks';
import { useSensorData } from '../../state/useSensorData';
import type { RangeEnd } from '../charts/axisScale';
import { SkeletonGrid } from '../charts/SkeletonGrid';
import { Sparkline } from '../charts/Sparkline';
import { StatCard } from '../charts/StatCard';
import { CRITICAL, PRIMARY, SAFE, WARNING } from '../format/colors';
import { toDecimals } from '../format/numbers';
import { formatSensorValue, unitLetter } from '../format/sensorValues';
import { deriveGpuFigures, FALLBACK_TEMP_LABEL, pickGpuSensors } from './gpu/gpuFigures';
import { DemoModeEmptyState } from './parts/DemoModeEmptyState';
import { PageEntrance } from './parts/PageEntrance';
import { PageTitle } from './parts/PageTitle';
import { SectionHeading } from './parts/SectionHeading';
import { TrendPanel } from './parts/TrendPanel';
import { SensorGrid } from './SensorGrid';
import '../../styles/pages/detail.css';

const TREND_HEIGHT = 95;
const TREND_KEYS = ['value'];
const TEMP_COLORS = [CRITICAL];
const LOAD_COLORS = [PRIMARY];
const TEMP_RANGES: Record<'C' | 'F', readonly [RangeEnd, RangeEnd]> = { C: [0, 110], F: [32, 230] };
const LOAD_RANGE: readonly [RangeEnd, RangeEnd] = [0, 100];

export function GpuPage() {
  useSensorData();
  const isLoading = useSensors((state) => state.isLoading);
  const sensors = useSensors((state) => state.sensors);
  const latestReadings = useSensors((state) => state.latestReadings);
  const history = useSensors((state) => state.history);
  const unit = useSettings((state) => state.temperatureUnit);

  const picks = useMemo(() => pickGpuSensors(sensors), [sensors]);
  const figures = useMemo(
    () => deriveGpuFigures(picks, latestReadings, history, unit),
    [picks, latestReadings, history, unit],
  );

  if (isLoading) return <SkeletonGrid count={6} />;
  if (picks.gpuSensors.length === 0) {
    return (
      <DemoModeEmptyState
        title="No GPU Sensors Found"
        description="We couldn't detect any GPU sensors on your hardware. Some devices only have integrated graphics with basic telemetry."
      />
    );
  }

  const letter = unitLetter(unit);
  return (
    <PageEntrance rise={15} duration={0.3} className="detail-page">
      <PageTitle title={figures.hardwareName} subtitle="Real-time GPU core telemetry and hardware health" />

      <div className="stat-grid-6">
        <StatCard
          label={figures.isFallbackTemp ? FALLBACK_TEMP_LABEL : 'GPU Temp'}
          value={`${toDecimals(figures.coreTemp, 1)}°${letter}`}
          valueColor={CRITICAL}
          glowColor={CRITICAL}
        />
        <StatCard label="GPU Load" value={`${toDecimals(figures.coreLoad, 1)}%`} valueColor={PRIMARY} glowColor={PRIMARY} />
        <StatCard label="VRAM Load" value={`${toDecimals(figures.vramLoad, 1)}%`} valueColor={WARNING} glowColor={WARNING} />
        <StatCard label="GPU Power" value={`${toDecimals(figures.power, 1)} W`} valueColor={WARNING} glowColor={WARNING} />
        <StatCard label="Core Clock" value={formatSensorValue(figures.coreClock, 'clock')} valueColor={SAFE} glowColor={SAFE} />
        <StatCard label="VRAM Clock" value={formatSensorValue(figures.memClock, 'clock')} valueColor={SAFE} glowColor={SAFE} />
      </div>

      <div className="trend-grid">
        <TrendPanel title={`${figures.tempTrendName} Trend (Last 2 Min)`}>
          <Sparkline
            points={figures.tempTrend}
            seriesKeys={TREND_KEYS}
            colors={TEMP_COLORS}
            height={TREND_HEIGHT}
            range={TEMP_RANGES[letter]}
          />
        </TrendPanel>
        <TrendPanel title={`${figures.loadTrendName} Trend (Last 2 Min)`}>
          <Sparkline points={figures.loadTrend} seriesKeys={TREND_KEYS} colors={LOAD_COLORS} height={TREND_HEIGHT} range={LOAD_RANGE} />
        </TrendPanel>
      </div>

      <section>
        <SectionHeading>🔌 GPU Telemetry Sensors</SectionHeading>
        <SensorGrid sensors={picks.gpuSensors} />
      </section>
    </PageEntrance>
  );
}
