import { useLayoutEffect } from 'react';
import { Outlet } from 'react-router';
import { useSettings } from '../../state/storeHooks';
import { AppHeader } from './AppHeader';
import { Sidebar } from './Sidebar';
import { applyTheme } from './themePalettes';

export function AppLayout() {
  const theme = useSettings((state) => state.theme);
  // Before paint, so a restored theme never flashes the default palette.
  useLayoutEffect(() => applyTheme(theme), [theme]);

  return (
    <div className="app-frame">
      <Sidebar />
      <div className="app-main">
        <AppHeader />
        <main className="app-content">
          <Outlet />
        </main>
      </div>
    </div>
  );
}
