import { Route, Routes } from 'react-router';
import { AppLayout } from './frame/AppLayout';
import { PageRoutes } from './frame/pageRoutes';

/** Every route is drawn inside the frame; an unknown path shows the frame with nothing in it. */
export function AppRoutes() {
  return (
    <Routes>
      <Route element={<AppLayout />}>
        {PageRoutes.map(({ path, Page }) => (
          <Route key={path} path={path} element={<Page />} />
        ))}
        <Route path="*" element={null} />
      </Route>
    </Routes>
  );
}
