import { motion } from 'motion/react';
import type { ReactNode } from 'react';
import '../../../styles/pages/parts.css';

interface PageEntranceProps {
  /** How far the page rises into place, in px. */
  rise: number;
  /** Seconds. */
  duration: number;
  className?: string;
  children: ReactNode;
}

/** The page's content fading in while it rises into place. */
export function PageEntrance({ rise, duration, className, children }: PageEntranceProps) {
  return (
    <motion.div
      className={['page-entrance', className].filter(Boolean).join(' ')}
      initial={{ opacity: 0, y: rise }}
      animate={{ opacity: 1, y: 0 }}
      transition={{ duration, ease: 'easeOut' }}
    >
      {children}
    </motion.div>
  );
}
