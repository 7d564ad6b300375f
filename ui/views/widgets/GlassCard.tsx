import { motion } from 'motion/react';
import { memo, type CSSProperties, type KeyboardEvent, type ReactNode } from 'react';

export interface GlassCardProps {
  children?: ReactNode;
  className?: string;
  glowColor?: string;
  animate?: boolean;
  onClick?: () => void;
  style?: CSSProperties;
}

const spring = { type: 'spring', stiffness: 300, damping: 20 } as const;

/** The frosted card every page is built from. The hover glow lives in the style sheet. */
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
    <motion.div
      className={['glass-card', animate && 'glass-card-hover', className].filter(Boolean).join(' ')}
      style={{ '--glow': glowColor, ...style } as CSSProperties}
      whileHover={animate ? { scale: 1.015 } : undefined}
      whileTap={clickable ? { scale: 0.98 } : undefined}
      transition={spring}
      role={clickable ? 'button' : undefined}
      tabIndex={clickable ? 0 : undefined}
      onClick={onClick}
      onKeyDown={clickable ? onKeyDown : undefined}
    >
      {children}
    </motion.div>
  );
});
