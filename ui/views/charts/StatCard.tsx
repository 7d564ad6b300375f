import { memo } from 'react';
import { GlassCard } from '../widgets/GlassCard';

/** The text shown in place of a figure whose sensor this machine does not have. */
export const NO_SENSOR_VALUE = 'N/A';

export interface StatCardProps {
  label: string;
  /** Null when the machine has no sensor for this figure: nothing is made up in its place. */
  value: string | null;
  valueColor?: string;
  glowColor?: string;
}

const NEUTRAL = 'rgba(255, 255, 255, 0.9)';

/** A headline figure. Its card has no hover effect, so the glow colour stays unseen. */
export const StatCard = memo(function StatCard({
  label,
  value,
  valueColor = NEUTRAL,
  glowColor = 'var(--accent-primary)',
}: StatCardProps) {
  const missing = value === null;
  return (
    <GlassCard animate={false} glowColor={glowColor} className="stat-card">
      <div className="stat-card-label">{label}</div>
      <div className="stat-card-value" style={{ color: missing ? NEUTRAL : valueColor }}>
        {missing ? NO_SENSOR_VALUE : value}
      </div>
      {missing && <div className="stat-card-no-sensor">No sensor</div>}
    </GlassCard>
  );
});

/** `format(value)`, or null (no sensor) when there is no value to format. */
export function figureText(value: number | null, format: (value: number) => string): string | null {
  return value === null ? null : format(value);
}
