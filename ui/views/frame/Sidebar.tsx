import { AnimatePresence, motion } from 'motion/react';
import { memo, useState } from 'react';
import { Link, useLocation } from 'react-router';
import { AppLogo } from './AppLogo';
import { isNavItemActive, PageRoutes, type PageRoute } from './pageRoutes';

const tileSpring = { type: 'spring', stiffness: 400, damping: 25 } as const;
const indicatorSpring = { type: 'spring', stiffness: 350, damping: 30 } as const;

function NavLinkItem({ item, active, onNavigate }: { item: PageRoute; active: boolean; onNavigate: () => void }) {
  return (
    <Link
      to={item.path}
      className="nav-item"
      aria-label={item.label}
      aria-current={active ? 'page' : undefined}
      onClick={onNavigate}
    >
      <motion.span className="nav-tile" whileHover={{ scale: 1.15 }} whileTap={{ scale: 0.95 }} transition={tileSpring}>
        {item.icon}
        {active && (
          <motion.span className="nav-indicator" layoutId="nav-active-indicator" transition={indicatorSpring} />
        )}
      </motion.span>
      <span className="nav-tip" aria-hidden="true">
        {item.label}
      </span>
    </Link>
  );
}

/** The rail; below 768 px a drawer behind a toggle button, closed at start. */
export const Sidebar = memo(function Sidebar() {
  const { pathname } = useLocation();
  const [open, setOpen] = useState(false);
  const close = () => setOpen(false);

  return (
    <>
      <button
        type="button"
        className="sidebar-toggle"
        aria-label="Toggle navigation"
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
      >
        <svg
          width="20"
          height="20"
          viewBox="0 0 20 20"
          fill="none"
          stroke="currentColor"
          strokeWidth="1.5"
          strokeLinecap="round"
          aria-hidden="true"
        >
          <path d="M3 5h14M3 10h14M3 15h14" />
        </svg>
      </button>
      <AnimatePresence>
        {open && (
          <motion.div
            className="sidebar-backdrop"
            data-testid="sidebar-backdrop"
            initial={{ opacity: 0 }}
            animate={{ opacity: 1 }}
            exit={{ opacity: 0 }}
            transition={{ duration: 0.2 }}
            onClick={close}
          />
        )}
      </AnimatePresence>
      <aside className="sidebar" data-open={open}>
        <div className="sidebar-logo">
          <AppLogo />
        </div>
        <nav className="sidebar-nav">
          {PageRoutes.map((item) => (
            <NavLinkItem key={item.path} item={item} active={isNavItemActive(item.path, pathname)} onNavigate={close} />
          ))}
        </nav>
      </aside>
    </>
  );
});
