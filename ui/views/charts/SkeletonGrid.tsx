import { memo } from 'react';

/** Loading placeholders, each pulsing a little later than the one before. */
export const SkeletonGrid = memo(function SkeletonGrid({ count = 8 }: { count?: number }) {
  return (
    <div className="skeleton-grid" aria-busy="true">
      {Array.from({ length: count }, (_, n) => (
        <div
          key={n}
          className="skeleton-card glass"
          data-testid="skeleton-card"
          style={{ animationDelay: `${n * 100}ms` }}
        >
          <div className="skeleton-bar" style={{ width: 80, height: 12, marginBottom: 16 }} />
          <div className="skeleton-bar" style={{ width: 64, height: 32, margin: '0 auto 16px' }} />
          <div className="skeleton-bar" style={{ width: '100%', height: 8 }} />
        </div>
      ))}
    </div>
  );
});
