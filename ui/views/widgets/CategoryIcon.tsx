import { memo, type ReactNode } from 'react';

const ICONS: Record<string, ReactNode> = {
  CPU: (
    <>
      <rect x="6" y="6" width="12" height="12" rx="2" />
      <rect x="9" y="9" width="6" height="6" />
      <path d="M9 2v4M15 2v4M9 18v4M15 18v4M2 9h4M2 15h4M18 9h4M18 15h4" />
    </>
  ),
  GPU: (
    <>
      <rect x="3" y="6" width="18" height="12" rx="2" />
      <circle cx="9" cy="12" r="3" />
      <circle cx="16" cy="12" r="3" />
      <path d="M1 10v4M23 10v4" />
    </>
  ),
  Storage: (
    <>
      <circle cx="12" cy="12" r="9" />
      <circle cx="12" cy="12" r="3" />
      <circle cx="12" cy="12" r="0.5" fill="currentColor" />
    </>
  ),
  Motherboard: (
    <>
      <rect x="3" y="3" width="18" height="18" rx="2" />
      <rect x="6" y="6" width="4" height="4" />
      <rect x="14" y="14" width="4" height="4" />
      <path d="M10 8h6v6" />
    </>
  ),
};

const OTHER = (
  <>
    <ellipse cx="12" cy="5" rx="8" ry="3" />
    <path d="M4 5v14c0 1.7 3.6 3 8 3s8-1.3 8-3V5M4 12c0 1.7 3.6 3 8 3s8-1.3 8-3" />
  </>
);

export const CategoryIcon = memo(function CategoryIcon({ category }: { category: string }) {
  return (
    <svg
      className="category-icon"
      width="16"
      height="16"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.5"
      aria-hidden="true"
      data-category={Object.hasOwn(ICONS, category) ? category : 'other'}
    >
      {Object.hasOwn(ICONS, category) ? ICONS[category] : OTHER}
    </svg>
  );
});
