import type { CSSProperties, ReactNode } from 'react';

export interface FadeInProps {
  children: ReactNode;
  className?: string;
  /** Pixels the block travels up while it appears; negative values drop it from above. */
  rise?: number;
  /** Seconds. */
  delay?: number;
  /** Seconds. */
  duration?: number;
}

/**
 * A block that fades in once, when it is first drawn. Later redraws, such as a new batch of
 * readings, keep it where it is. A style-sheet animation rather than a scripted one: the
 * blocks of a monitoring page redraw on every batch, and a scripted animation's component
 * costs a comparison of all its properties on each of those redraws.
 */
export function FadeIn({ children, className, rise = 0, delay = 0, duration = 0.3 }: FadeInProps) {
  const style = {
    '--fade-rise': `${rise}px`,
    animationDuration: `${duration}s`,
    animationDelay: `${delay}s`,
  } as CSSProperties;
  return (
    <div className={className ? `fade-in ${className}` : 'fade-in'} style={style}>
      {children}
    </div>
  );
}
