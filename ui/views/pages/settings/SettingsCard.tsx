import type { ReactNode } from 'react';
import { GlassCard } from '../../widgets/GlassCard';

interface SettingsCardProps {
  title: string;
  /** The heading's colour. */
  color: string;
  className?: string;
  children: ReactNode;
}

/** One group of preferences under a coloured heading. */
export function SettingsCard({ title, color, className, children }: SettingsCardProps) {
  return (
    <GlassCard animate={false} className={['settings-card', className].filter(Boolean).join(' ')}>
      <h3 className="settings-card-title" style={{ color }}>
        {title}
      </h3>
      {children}
    </GlassCard>
  );
}
