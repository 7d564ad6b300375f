// React side of the live-data source: each monitoring page calls useSensorData, which runs
// exactly one source while the page is shown and swaps it when demo mode changes.
import { useEffect } from 'react';
import { demoSimulator } from './demoSimulator';
import { loadSensorList, seedDemoSensors, startBackendSource, startDemoPolling, usesDemoData } from './liveDataSource';
import { sensorStore } from './sensorStore';
import { useSettings } from './storeHooks';

export function useSensorData(): void {
  const demoMode = useSettings((state) => state.demoMode);
  const useDemo = usesDemoData(demoMode);
  useSensorPolling(!useDemo);
  useDemoSensorPolling(useDemo);
}

/**
 * The sensor list without readings, for a page that names sensors (Settings) and may be
 * the first one opened; a list already known is kept.
 */
export function useSensorList(): void {
  const useDemo = usesDemoData(useSettings((state) => state.demoMode));
  useEffect(() => {
    if (sensorStore.getState().discoveredSensors.length > 0) return;
    if (useDemo) sensorStore.getState().setSensors(demoSimulator.discoverSensors());
    else void loadSensorList(sensorStore);
  }, [useDemo]);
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
