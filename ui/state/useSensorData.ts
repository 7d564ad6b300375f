// React side of the live-data source: each monitoring page calls useSensorData, which runs
// exactly one source while the page is shown and swaps it when demo mode changes.
import { useEffect } from 'react';
import { demoSimulator } from './demoSimulator';
import { seedDemoSensors, startBackendSource, startDemoPolling, usesDemoData } from './liveDataSource';
import { sensorStore } from './sensorStore';
import { useSettings } from './storeHooks';

export function useSensorData(): void {
  const demoMode = useSettings((state) => state.demoMode);
  const useDemo = usesDemoData(demoMode);
  useSensorPolling(!useDemo);
  useDemoSensorPolling(useDemo);
}

export function useSensorPolling(enabled = true): void {
  useEffect(() => (enabled ? startBackendSource(sensorStore) : undefined), [enabled]);
}

export function useDemoSensorPolling(enabled = true): void {
  const pollingInterval = useSettings((state) => state.pollingInterval);
  useEffect(() => {
    if (enabled) seedDemoSensors(sensorStore, demoSimulator);
  }, [enabled]);
  useEffect(
    () => (enabled ? startDemoPolling(sensorStore, demoSimulator, pollingInterval) : undefined),
    [enabled, pollingInterval],
  );
}
