import { memo } from 'react';
import { useLocation } from 'react-router';
import { ConnectionIndicator } from './ConnectionIndicator';
import { HeaderClock } from './HeaderClock';
import { headerTitle } from './pageRoutes';

export const AppHeader = memo(function AppHeader() {
  const { pathname } = useLocation();
  return (
    <header className="app-header">
      <h1>{headerTitle(pathname)}</h1>
      <div className="header-right">
        <ConnectionIndicator />
        <HeaderClock />
      </div>
    </header>
  );
});
