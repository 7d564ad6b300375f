import type { ReactNode } from 'react';

export interface LegendEntry {
  key: string;
  label: string;
  color: string;
}

interface SeriesTrendPanelProps {
  title: string;
  /** Which colour stands for which series, shown beside the title. */
  legend: readonly LegendEntry[];
  /** More room between the heading row and the chart. */
  roomy?: boolean;
  /** The chart. */
  children: ReactNode;
}

/** A trend panel for several series at once, with a legend in their colours. */
export function SeriesTrendPanel({ title, legend, roomy = false, children }: SeriesTrendPanelProps) {
  return (
    <section className="trend-panel glass" aria-label={title}>
      <div className="series-trend-header" data-roomy={roomy}>
        <h3 className="trend-panel-title">{title}</h3>
        <ul className="trend-legend">
          {legend.map((entry) => (
            <li key={entry.key} style={{ color: entry.color }}>
              <span className="trend-legend-dot" style={{ background: entry.color }} aria-hidden="true" />
              {entry.label}
            </li>
          ))}
        </ul>
      </div>
      {children}
    </section>
  );
}
