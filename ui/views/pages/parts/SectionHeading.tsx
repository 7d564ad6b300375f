import type { ReactNode } from 'react';
import '../../../styles/pages/parts.css';

/** The heading over one block of a page, such as a grid of sensor cards. */
export function SectionHeading({ children, className }: { children: ReactNode; className?: string }) {
  return <h3 className={['section-heading', className].filter(Boolean).join(' ')}>{children}</h3>;
}
