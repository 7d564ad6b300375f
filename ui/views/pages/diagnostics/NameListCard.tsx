import type { ReactNode } from 'react';
import { GlassCard } from '../../widgets/GlassCard';

interface NameListCardProps {
  title: string;
  names: readonly string[];
  emptyText: string;
  /** "tall" lists get more room before they scroll. */
  size?: 'regular' | 'tall';
  /** Marks a list of what was left out. */
  tone?: 'plain' | 'warning';
  /** Shown between the heading and the list. */
  explanation?: ReactNode;
}

/** A heading with the number of names, then the names in a scrolling list. */
export function NameListCard({
  title,
  names,
  emptyText,
  size = 'regular',
  tone = 'plain',
  explanation,
}: NameListCardProps) {
  const heading = `${title} (${names.length})`;
  return (
    <GlassCard animate={false} className="diagnostics-card">
      <section aria-label={heading} className={`name-list-card name-list-${tone}`}>
        <h3 className="section-heading diagnostics-card-title">
          {tone === 'warning' && <span aria-hidden="true">⚠️ </span>}
          {heading}
        </h3>
        {explanation}
        {names.length === 0 ? (
          <p className="name-list-empty">{emptyText}</p>
        ) : (
          <ul className={`name-list name-list-${size}`}>
            {names.map((name, position) => (
              // Names can repeat (two drives of one model), so the position keeps them apart.
              <li key={`${position}|${name}`}>{name}</li>
            ))}
          </ul>
        )}
      </section>
    </GlassCard>
  );
}
