import { motion } from 'motion/react';
import type { ReactNode } from 'react';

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
 * readings, keep it where it is.
 */
export function FadeIn({ children, className, rise = 0, delay = 0, duration = 0.3 }: FadeInProps) {
  return (
    <motion.div
      className={className}
      initial={{ opacity: 0, y: rise }}
      animate={{ opacity: 1, y: 0 }}
      transition={{ duration, delay, ease: 'easeOut' }}
    >
      {children}
    </motion.div>
  );
}
