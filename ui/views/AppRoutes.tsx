import { Route, Routes } from 'react-router';
import { AppLayout } from './frame/AppLayout';
import { AlertsPage } from './pages/AlertsPage';
import { ChartsPage } from './pages/ChartsPage';
import { CoolingPage } from './pages/CoolingPage';
import { CpuPage } from './pages/CpuPage';
import { DashboardPage } from './pages/DashboardPage';
import { DiagnosticsPage } from './pages/DiagnosticsPage';
import { GpuPage } from './pages/GpuPage';
import { SensorsPage } from './pages/SensorsPage';
import { SettingsPage } from './pages/SettingsPage';
import { StoragePage } from './pages/StoragePage';

/** Every route is drawn inside the frame; an unknown path shows the frame with nothing in it. */
export function AppRoutes() {
  return (
    <Routes>
      <Route element={<AppLayout />}>
        <Route path="/" element={<DashboardPage />} />
        <Route path="/sensors" element={<SensorsPage />} />
        <Route path="/cpu" element={<CpuPage />} />
        <Route path="/gpu" element={<GpuPage />} />
        <Route path="/storage" element={<StoragePage />} />
        <Route path="/cooling" element={<CoolingPage />} />
        <Route path="/charts" element={<ChartsPage />} />
        <Route path="/alerts" element={<AlertsPage />} />
        <Route path="/settings" element={<SettingsPage />} />
        <Route path="/diagnostics" element={<DiagnosticsPage />} />
        <Route path="*" element={null} />
      </Route>
    </Routes>
  );
}
