import { useMemo } from 'react';
import { useSensors, useSettings } from '../../state/storeHooks';
import { useSensorData } from '../../state/useSensorData';
import type { RangeEnd } from '../charts/axisScale';
import { SkeletonGrid } from '../charts/SkeletonGrid';
import { figureText, StatCard } from '../charts/StatCard';
import { CRITICAL, PRIMARY, SAFE, WARNING } from '../format/colors';
import { toDecimals } from '../format/numbers';
import { formatSensorValue, formatTemperature, unitLetter } from '../format/sensorValues';
import { deriveGpuFigures, FALLBACK_TEMP_LABEL, pickGpuSensors } from './gpu/gpuFigures';
import { DemoModeEmptyState } from './parts/DemoModeEmptyState';
import { FadeIn } from './parts/FadeIn';
import { PageTitle } from './parts/PageTitle';
import { SensorSection } from './parts/SensorSection';
import { TrendPanel } from './parts/TrendPanel';

const TREND_HEIGHT = 95;
const TEMP_COLORS = [CRITICAL];
const LOAD_COLORS = [PRIMARY];
const TEMP_RANGES: Record<'C' | 'F', readonly [RangeEnd, RangeEnd]> = { C: [0, 110], F: [32, 230] };
const LOAD_RANGE: readonly [RangeEnd, RangeEnd] = [0, 100];
const percent = (value: number) => `${toDecimals(value, 1)}%`;
const watts = (value: number) => `${toDecimals(value, 1)} W`;
const clock = (value: number) => formatSensorValue(value, 'clock');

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

  return (
    <FadeIn className="page-stack detail-page" rise={15} duration={0.3}>
      <PageTitle title={figures.hardwareName} subtitle="Real-time GPU core telemetry and hardware health" />

      <div className="stat-grid-6">
        <StatCard
          label={figures.isFallbackTemp ? FALLBACK_TEMP_LABEL : 'GPU Temp'}
          value={figureText(figures.coreTemp, (celsius) => formatTemperature(celsius, unit))}
          valueColor={CRITICAL}
          glowColor={CRITICAL}
        />
        <StatCard
          label="GPU Load"
          value={figureText(figures.coreLoad, percent)}
          valueColor={PRIMARY}
          glowColor={PRIMARY}
        />
        <StatCard
          label="VRAM Load"
          value={figureText(figures.vramLoad, percent)}
          valueColor={WARNING}
          glowColor={WARNING}
        />
        <StatCard label="GPU Power" value={figureText(figures.power, watts)} valueColor={WARNING} glowColor={WARNING} />
        <StatCard label="Core Clock" value={figureText(figures.coreClock, clock)} valueColor={SAFE} glowColor={SAFE} />
        <StatCard label="VRAM Clock" value={figureText(figures.memClock, clock)} valueColor={SAFE} glowColor={SAFE} />
      </div>

      {(figures.tempTrend || figures.loadTrend) && (
        <div className="trend-grid">
          {figures.tempTrend && (
            <TrendPanel
              title={`${figures.tempTrendName} Trend (Last 2 Min)`}
              points={figures.tempTrend}
              colors={TEMP_COLORS}
              range={TEMP_RANGES[unitLetter(unit)]}
              height={TREND_HEIGHT}
            />
          )}
          {figures.loadTrend && (
            <TrendPanel
              title={`${figures.loadTrendName} Trend (Last 2 Min)`}
              points={figures.loadTrend}
              colors={LOAD_COLORS}
              range={LOAD_RANGE}
              height={TREND_HEIGHT}
            />
          )}
        </div>
      )}

      <SensorSection title="🔌 GPU Telemetry Sensors" sensors={picks.gpuSensors} />
    </FadeIn>
  );
}
