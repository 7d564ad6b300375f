import type { ReactNode } from 'react';
import '../../../styles/pages/parts.css';

interface TrendPanelProps {
  title: string;
  /** Shown at the right end of the heading row, e.g. the series colours. */
  legend?: ReactNode;
  className?: string;
  children: ReactNode;
}

/** A glass panel holding one trend chart under its heading. */
export function TrendPanel({ title, legend, className, children }: TrendPanelProps) {
  return (
    <section className={['trend-panel glass', className].filter(Boolean).join(' ')} aria-label={title}>
      <div className="trend-panel-header">
        <h3 className="trend-panel-title">{title}</h3>
        {legend}
      </div>
      {children}
    </section>
  );
}

export interface LegendEntry {
  key: string;
  label: string;
  color: string;
}

/** Dots and names in the colours of the series they stand for. */
export function TrendLegend({ entries }: { entries: readonly LegendEntry[] }) {
  return (
    <ul className="trend-legend">
      {entries.map((entry) => (
        <li key={entry.key} style={{ color: entry.color }}>
          <span className="trend-legend-dot" style={{ background: entry.color }} aria-hidden="true" />
          {entry.label}
        </li>
      ))}
    </ul>
  );
}
