import { memo, type ReactNode } from 'react';
import type { CpuMetrics } from '../../../state/records';
import { CRITICAL, PRIMARY, SAFE, WARNING } from '../../format/colors';
import { formatTemperature } from '../../format/sensorValues';
import { GlassCard } from '../../widgets/GlassCard';
import { NO_SENSOR_VALUE } from '../../charts/StatCard';
import { measuredPackagePower } from '../cpu/cpuFigures';
import { FadeIn } from '../parts/FadeIn';
import type { DashboardSummary } from './dashboardFigures';

interface SummaryCardProps {
  label: string;
  value: string;
  color: string;
  detail?: ReactNode;
}

function SummaryCard({ label, value, color, detail }: SummaryCardProps) {
  return (
    <GlassCard animate={false} className="stat-card">
      <div className="stat-card-label">{label}</div>
      <div className="stat-card-value" style={{ color }}>
        {value}
      </div>
      {detail}
    </GlassCard>
  );
}

function cpuPowerText(metrics: CpuMetrics | null): string {
  const watts = measuredPackagePower(metrics);
  return watts === null ? NO_SENSOR_VALUE : `${Math.round(watts)}W`;
}

export interface SummaryCardsProps {
  summary: DashboardSummary;
  cpuMetrics: CpuMetrics | null;
  unit: string;
}

export const SummaryCards = memo(function SummaryCards({ summary, cpuMetrics, unit }: SummaryCardsProps) {
  return (
    <FadeIn className="figure-grid" rise={10} delay={0.1}>
      <SummaryCard label="Active Sensors" value={String(summary.totalSensors)} color={PRIMARY} />
      <SummaryCard
        label="Hottest"
        value={formatTemperature(summary.highestTemp, unit)}
        color={CRITICAL}
        detail={<div className="summary-hottest-name">{summary.highestName}</div>}
      />
      <SummaryCard label="Average" value={formatTemperature(summary.avgTemp, unit)} color={SAFE} />
      <SummaryCard
        label="CPU Power"
        value={cpuPowerText(cpuMetrics)}
        color={WARNING}
        detail={cpuMetrics && !cpuMetrics.powerAvailable && <div className="stat-card-no-sensor">No sensor</div>}
      />
    </FadeIn>
  );
});
