import { memo } from 'react';
import { GlassCard } from '../widgets/GlassCard';

export interface StatCardProps {
  label: string;
  value: string;
  valueColor?: string;
  glowColor?: string;
}

/** A headline figure. Its card has no hover effect, so the glow colour stays unseen. */
export const StatCard = memo(function StatCard({
  label,
  value,
  valueColor = 'rgba(255, 255, 255, 0.9)',
  glowColor = 'var(--accent-primary)',
}: StatCardProps) {
  return (
    <GlassCard animate={false} glowColor={glowColor} className="stat-card">
      <div className="stat-card-label">{label}</div>
      <div className="stat-card-value" style={{ color: valueColor }}>
        {value}
      </div>
    </GlassCard>
  );
});
