// Store set-up for page tests. The pages' live-data source is replaced by a no-op in those
// tests (vi.mock of useSensorData), so these helpers are the only source of data.
import { act, screen } from '@testing-library/react';
import type { SensorInfo, SensorReading } from '../../state/records';
import { sensorStore } from '../../state/sensorStore';
import { settingsStore } from '../../state/settingsStore';

export { reading, sensor } from '../../state/tests/fixtures';

/** The value under the headline card with this label. */
export function figureValue(label: string): string | null | undefined {
  return screen.getByText(label).nextElementSibling?.textContent;
}

export function resetStores(): void {
  act(() => {
    sensorStore.setState({
      discoveredSensors: [],
      sensors: [],
      latestReadings: new Map(),
      history: new Map(),
      isLoading: true,
      cpuMetrics: null,
      diagnostics: null,
    });
    settingsStore.setState({
      thresholds: {},
      temperatureUnit: 'C',
      sensorLabels: {},
      hiddenSensors: [],
      pinnedSensors: [],
      dashboardOrder: 'discovered',
    });
  });
}

/** Sensors with one batch per column of `values`: `values[id]` lists that sensor's readings, oldest first. */
export function showSensors(
  sensors: readonly SensorInfo[],
  values: Record<string, readonly (number | null)[]> = {},
): void {
  act(() => {
    sensorStore.getState().setSensors(sensors);
    sensorStore.getState().setLoading(false);
    const batches = Math.max(0, ...Object.values(values).map((list) => list.length));
    for (let b = 0; b < batches; b++) {
      const batch: SensorReading[] = [];
      for (const [sensorId, list] of Object.entries(values)) {
        if (b < list.length) batch.push(readingAt(sensorId, list[b] as number | null, b));
      }
      sensorStore.getState().addReadings(batch);
    }
  });
}

function readingAt(sensorId: string, temperature: number | null, index: number): SensorReading {
  return {
    sensorId,
    temperature,
    timestamp: 1_700_000_000_000 + index * 2000,
    confidence: 'high',
    source: 'libreHardwareMonitor',
  };
}
