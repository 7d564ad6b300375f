// Every page of the user interface, once: its route, its item in the rail and its title in
// the header all come from here, so the three cannot disagree.
import type { ComponentType, ReactNode } from 'react';
import { AlertsPage } from '../pages/AlertsPage';
import { ChartsPage } from '../pages/ChartsPage';
import { CoolingPage } from '../pages/CoolingPage';
import { CpuPage } from '../pages/CpuPage';
import { DashboardPage } from '../pages/DashboardPage';
import { DiagnosticsPage } from '../pages/DiagnosticsPage';
import { GpuPage } from '../pages/GpuPage';
import { SensorsPage } from '../pages/SensorsPage';
import { SettingsPage } from '../pages/SettingsPage';
import { StoragePage } from '../pages/StoragePage';
import {
  alertsIcon,
  chartsIcon,
  coolingIcon,
  cpuIcon,
  dashboardIcon,
  diagnosticsIcon,
  gpuIcon,
  sensorsIcon,
  settingsIcon,
  storageIcon,
} from './navigationIcons';

export interface PageRoute {
  path: string;
  Page: ComponentType;
  /** The rail item's accessible name and tip. */
  label: string;
  icon: ReactNode;
  /** The header's heading while the path is exactly this one. */
  title: string;
}

/** In the rail's order, top to bottom. */
export const PageRoutes: readonly PageRoute[] = [
  { path: '/', Page: DashboardPage, label: 'Dashboard', icon: dashboardIcon, title: 'Dashboard' },
  { path: '/sensors', Page: SensorsPage, label: 'Sensors', icon: sensorsIcon, title: 'Sensors' },
  { path: '/cpu', Page: CpuPage, label: 'CPU', icon: cpuIcon, title: 'CPU Monitoring' },
  { path: '/gpu', Page: GpuPage, label: 'GPU', icon: gpuIcon, title: 'GPU Monitoring' },
  { path: '/storage', Page: StoragePage, label: 'Storage', icon: storageIcon, title: 'Storage Monitoring' },
  { path: '/cooling', Page: CoolingPage, label: 'Cooling', icon: coolingIcon, title: 'Cooling' },
  { path: '/charts', Page: ChartsPage, label: 'Charts', icon: chartsIcon, title: 'Charts' },
  { path: '/alerts', Page: AlertsPage, label: 'Alerts', icon: alertsIcon, title: 'Alerts' },
  { path: '/diagnostics', Page: DiagnosticsPage, label: 'Diagnostics', icon: diagnosticsIcon, title: 'Diagnostics' },
  { path: '/settings', Page: SettingsPage, label: 'Settings', icon: settingsIcon, title: 'Settings' },
];

/** "/" is active only on itself; every other item also on the paths below it. */
export function isNavItemActive(itemPath: string, currentPath: string): boolean {
  return itemPath === '/' ? currentPath === '/' : currentPath.startsWith(itemPath);
}

/** Looked up by the exact path; anything else shows the product's name. */
export function headerTitle(path: string): string {
  return PageRoutes.find((route) => route.path === path)?.title ?? 'Calidra';
}
