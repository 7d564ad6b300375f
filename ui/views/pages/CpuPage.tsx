import { useMemo } from 'react';
import { useSensors, useSettings } from '../../state/storeHooks';
import { useSensorData } from '../../state/useSensorData';
import type { RangeEnd } from '../charts/axisScale';
import { EmptyState } from '../charts/EmptyState';
import { SkeletonGrid } from '../charts/SkeletonGrid';
import { figureText, StatCard } from '../charts/StatCard';
import { CRITICAL, PRIMARY, SAFE, WARNING } from '../format/colors';
import { toDecimals } from '../format/numbers';
import { convertTemperature, formatTemperature, unitLetter } from '../format/sensorValues';
import {
  CPU_KINDS,
  cpuSummary,
  cpuTrendSensors,
  groupCpuSensors,
  isCpuSensor,
  trendTitles,
  type CpuKind,
} from './cpu/cpuFigures';
import { FadeIn } from './parts/FadeIn';
import { SensorSection } from './parts/SensorSection';
import { TrendPanel } from './parts/TrendPanel';
import { trendPoints } from './parts/trendPoints';

const SECTION_TITLES: Record<CpuKind, string> = {
  temperature: '🌡 Temperature Sensors',
  clock: '⚡ Core Clocks',
  load: '📊 Core Utilization',
  power: '🔌 Power Consumption',
  voltage: '🔋 Voltage Sensors',
};

const TEMPERATURE_RANGES: Record<'C' | 'F', readonly [RangeEnd, RangeEnd]> = { C: [0, 110], F: [32, 230] };
const LOAD_RANGE: readonly [RangeEnd, RangeEnd] = [0, 100];
const TEMPERATURE_COLORS = [CRITICAL];
const LOAD_COLORS = [PRIMARY];
const TREND_HEIGHT = 90;
const percent = (value: number) => `${toDecimals(value, 1)}%`;
const watts = (value: number) => `${toDecimals(value, 1)} W`;

/** The processor: headline figures, two short trends and its sensors by kind. */
export function CpuPage() {
  useSensorData();
  const sensors = useSensors((state) => state.sensors);
  const latestReadings = useSensors((state) => state.latestReadings);
  const history = useSensors((state) => state.history);
  const cpuMetrics = useSensors((state) => state.cpuMetrics);
  const isLoading = useSensors((state) => state.isLoading);
  const unit = useSettings((state) => state.temperatureUnit);

  const hasCpuSensors = useMemo(() => sensors.some(isCpuSensor), [sensors]);
  const groups = useMemo(() => groupCpuSensors(sensors), [sensors]);
  const summary = useMemo(() => cpuSummary(groups, latestReadings, cpuMetrics), [groups, latestReadings, cpuMetrics]);
  const trend = useMemo(() => cpuTrendSensors(sensors, groups), [sensors, groups]);
  const titles = useMemo(() => trendTitles(trend), [trend]);
  const temperatureHistory = trend.temperature && history.get(trend.temperature.id);
  const loadHistory = trend.load && history.get(trend.load.id);
  const tempPoints = useMemo(
    () => trendPoints(temperatureHistory, (value) => convertTemperature(value, unit)),
    [temperatureHistory, unit],
  );
  const loadPoints = useMemo(() => trendPoints(loadHistory), [loadHistory]);

  const temperature = (celsius: number) => formatTemperature(celsius, unit);
  if (isLoading) return <SkeletonGrid count={6} />;
  if (!hasCpuSensors) {
    return (
      <EmptyState
        title="No CPU Sensors Found"
        description="We couldn't detect any CPU sensors. Please verify the hardware bridge status on the Diagnostics page."
      />
    );
  }
  return (
    <FadeIn className="page-stack" rise={15} duration={0.3}>
      <div className="figure-grid">
        <StatCard
          label="Average Core Temp"
          value={figureText(summary.avgTemp, temperature)}
          valueColor={SAFE}
          glowColor={SAFE}
        />
        <StatCard
          label="Max Core Temp"
          value={figureText(summary.maxTemp, temperature)}
          valueColor={CRITICAL}
          glowColor={CRITICAL}
        />
        <StatCard
          label="CPU Usage"
          value={figureText(summary.usage, percent)}
          valueColor={PRIMARY}
          glowColor={PRIMARY}
        />
        <StatCard
          label="Package Power"
          value={figureText(summary.power, watts)}
          valueColor={WARNING}
          glowColor={WARNING}
        />
      </div>
      {(trend.temperature || trend.load) && (
        <div className="trend-grid">
          {trend.temperature && (
            <TrendPanel
              title={titles.temperature}
              points={tempPoints}
              colors={TEMPERATURE_COLORS}
              range={TEMPERATURE_RANGES[unitLetter(unit)]}
              height={TREND_HEIGHT}
            />
          )}
          {trend.load && (
            <TrendPanel
              title={titles.load}
              points={loadPoints}
              colors={LOAD_COLORS}
              range={LOAD_RANGE}
              height={TREND_HEIGHT}
            />
          )}
        </div>
      )}
      <div className="page-stack">
        {CPU_KINDS.map((kind) => {
          const members = groups.get(kind) ?? [];
          return members.length === 0 ? null : (
            <SensorSection key={kind} title={SECTION_TITLES[kind]} sensors={members} />
          );
        })}
      </div>
    </FadeIn>
  );
}
