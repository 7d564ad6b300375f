// Set-up for the tests of the GPU, Storage, Cooling, Alerts and Settings pages. Unlike the
// other page tests these run the pages' real live-data source against a stand-in shell,
// so that the demo-mode button and live alert evaluation take the application's own road.
import { act, cleanup } from '@testing-library/react';
import { alertStore } from '../../../state/alertStore';
import type { SensorInfo, SensorReading } from '../../../state/records';
import { sensorStore } from '../../../state/sensorStore';
import { DEFAULT_SETTINGS, settingsStore } from '../../../state/settingsStore';
import { fakeShell } from '../../../state/tests/fakeShell';
import { reading } from '../../../state/tests/fixtures';
import { resetStores } from '../../tests/pageFixtures';

/**
 * Pretends to run inside the desktop shell, whose back end knows no sensors, so the
 * monitoring pages' live-data source leaves the sensors a test put into the store alone.
 */
export function installShell() {
  const shell = fakeShell();
  window.calidraShell = shell;
  return shell;
}

export function resetPageState() {
  // Unmount first: a page still shown would answer the shell's removal by starting the
  // demo source, whose readings would raise alerts in the next test.
  cleanup();
  delete window.calidraShell;
  resetStores();
  act(() => {
    settingsStore.setState(structuredClone(DEFAULT_SETTINGS));
    alertStore.setState({ activeAlerts: [], alertHistory: [], alertLog: [], dismissedSensorIds: [] });
  });
}

/** Loaded sensors, each with its newest value (a missing entry has no reading) and an optional history. */
export function showSensors(
  sensors: readonly SensorInfo[],
  values: Record<string, number> = {},
  history: ReadonlyMap<string, readonly SensorReading[]> = new Map(),
) {
  const latestReadings = new Map(Object.entries(values).map(([id, value]) => [id, reading(id, value)]));
  act(() => sensorStore.setState({ sensors, latestReadings, history, isLoading: false }));
}
