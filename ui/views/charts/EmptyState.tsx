import { memo, type ReactNode } from 'react';

export interface EmptyStateProps {
  icon?: string;
  title: string;
  description: string;
  action?: ReactNode;
}

/** A page-level panel saying there is nothing to show, with an optional way out. */
export const EmptyState = memo(function EmptyState({ icon = '🔍', title, description, action }: EmptyStateProps) {
  return (
    <div className="empty-state glass">
      <span className="empty-state-icon" role="img" aria-label={title}>
        {icon}
      </span>
      <div className="empty-state-title">{title}</div>
      <p className="empty-state-description">{description}</p>
      {action != null && <div className="empty-state-action">{action}</div>}
    </div>
  );
});
