import { MotionConfig } from 'motion/react';
import { useLayoutEffect } from 'react';
import { Outlet } from 'react-router';
import { useSettings } from '../../state/storeHooks';
import { AppHeader } from './AppHeader';
import { applyMotionPreference } from './motionPreference';
import { Sidebar } from './Sidebar';
import { applyTheme } from './themePalettes';

export function AppLayout() {
  const theme = useSettings((state) => state.theme);
  // Before paint, so a restored theme never flashes the default palette.
  useLayoutEffect(() => applyTheme(theme), [theme]);
  const reduceMotion = useSettings((state) => state.reduceMotion);
  useLayoutEffect(() => applyMotionPreference(reduceMotion), [reduceMotion]);

  // The style sheet stills its own animations; the scripted springs and glides follow here.
  return (
    <MotionConfig reducedMotion={reduceMotion ? 'always' : 'never'}>
      <div className="app-frame">
        <Sidebar />
        <div className="app-main">
          <AppHeader />
          <main className="app-content">
            <Outlet />
          </main>
        </div>
      </div>
    </MotionConfig>
  );
}
