import { memo } from 'react';
import type { AlertLevel } from '../../state/thresholds';
import { levelColor } from '../format/colors';
import { PulseDot } from './PulseDot';

const LABELS: Record<AlertLevel, string> = { normal: 'Normal', warning: 'Warning', critical: 'Critical' };

export const StatusBadge = memo(function StatusBadge({ level, isOffline }: { level: AlertLevel; isOffline: boolean }) {
  if (isOffline) {
    return (
      <span className="status-badge status-badge-offline">
        <PulseDot color="rgba(255, 255, 255, 0.3)" />
        Offline
      </span>
    );
  }
  return (
    <span className="status-badge">
      <PulseDot color={levelColor(level)} pulse={level !== 'normal'} />
      {LABELS[level] ?? LABELS.normal}
    </span>
  );
});
