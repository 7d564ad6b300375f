import { spring } from 'motion/react';
import { memo, type CSSProperties, type KeyboardEvent, type ReactNode } from 'react';

export interface GlassCardProps {
  children?: ReactNode;
  className?: string;
  glowColor?: string;
  animate?: boolean;
  onClick?: () => void;
  style?: CSSProperties;
}

/**
 * The spring of the hover and press scaling (stiffness 300, damping 20) as a CSS easing
 * with its duration. A card redraws with its content, on every batch of readings for a
 * sensor card, and a style-sheet transition costs nothing on those redraws where a
 * scripted one compares all its properties each time.
 */
const SCALE_SPRING = String(spring({ stiffness: 300, damping: 20, keyframes: [0, 1] }));

/** The frosted card every page is built from. Hover and press effects live in the style sheet. */
export const GlassCard = memo(function GlassCard({
  children,
  className,
  glowColor = 'var(--accent-primary)',
  animate = true,
  onClick,
  style,
}: GlassCardProps) {
  const clickable = onClick != null;
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      onClick?.();
    }
  };
  return (
    <div
      className={['glass-card', animate && 'glass-card-hover', className].filter(Boolean).join(' ')}
      style={{ '--glow': glowColor, '--scale-spring': SCALE_SPRING, ...style } as CSSProperties}
      role={clickable ? 'button' : undefined}
      tabIndex={clickable ? 0 : undefined}
      onClick={onClick}
      onKeyDown={clickable ? onKeyDown : undefined}
    >
      {children}
    </div>
  );
});
