import { memo } from 'react';
import { CRITICAL, SAFE, WARNING } from '../../format/colors';
import { PulseDot } from '../../widgets/PulseDot';
import { FadeIn } from '../parts/FadeIn';
import type { ThresholdWarning } from './dashboardFigures';

export interface StatusLineProps {
  warnings: readonly ThresholdWarning[];
  online: number;
  total: number;
}

function status(warnings: readonly ThresholdWarning[]) {
  if (warnings.some((warning) => warning.level === 'critical'))
    return { color: CRITICAL, pulse: true, label: 'Critical' };
  if (warnings.length > 0) return { color: WARNING, pulse: true, label: 'Warning' };
  return { color: SAFE, pulse: false, label: 'All Systems Normal' };
}

/** The machine's health in one line: the worst level among the warnings and the sensors online. */
export const StatusLine = memo(function StatusLine({ warnings, online, total }: StatusLineProps) {
  const { color, pulse, label } = status(warnings);
  return (
    <FadeIn className="status-line" delay={0.15}>
      <PulseDot color={color} pulse={pulse} size={8} />
      <span className="status-line-label" data-testid="system-status">
        {label}
      </span>
      <span className="status-line-separator" aria-hidden="true">
        |
      </span>
      <span>
        {online}/{total} sensors online
      </span>
    </FadeIn>
  );
});
