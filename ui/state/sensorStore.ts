// The in-memory home of live sensor data. Every update publishes new maps and new lists
// for the sensors it touched only, so views can tell what changed by identity alone.
import { createStore, type StoreApi } from 'zustand/vanilla';
import { alertStore, type AlertStore } from './alertStore';
import type { BridgeDiagnostics, CpuMetrics, SensorInfo, SensorReading } from './records';
import { settingsStore, type SettingsStore } from './settingsStore';

export const HISTORY_LIMIT = 900;

export interface SensorData {
  sensors: readonly SensorInfo[];
  latestReadings: ReadonlyMap<string, SensorReading>;
  /** Per sensor id, oldest first, at most `maxEntries` long. */
  history: ReadonlyMap<string, readonly SensorReading[]>;
  isLoading: boolean;
  cpuMetrics: CpuMetrics | null;
  maxEntries: number;
  diagnostics: BridgeDiagnostics | null;
}

export interface SensorActions {
  addReadings(readings: readonly SensorReading[]): void;
  setSensors(sensors: readonly SensorInfo[]): void;
  setLoading(loading: boolean): void;
  setCpuMetrics(metrics: CpuMetrics | null): void;
  setDiagnostics(diagnostics: BridgeDiagnostics | null): void;
}

export type SensorState = SensorData & SensorActions;
export type SensorStore = StoreApi<SensorState>;

/** A new list: the tail of `previous` followed by `reading`, at most `limit` (>= 1) long. */
function appendCapped(previous: readonly SensorReading[], reading: SensorReading, limit: number): SensorReading[] {
  // Native slice and concat, each into a list of its final size, beat a copying loop and
  // avoid slice-then-push, whose push outgrows the slice and copies everything again.
  const tail = previous.length < limit ? previous : previous.slice(previous.length - limit + 1);
  return tail.concat([reading]);
}

export function createSensorStore(settings: SettingsStore, alerts: AlertStore): SensorStore {
  return createStore<SensorState>()((set, get) => ({
    sensors: [],
    latestReadings: new Map(),
    history: new Map(),
    isLoading: true,
    cpuMetrics: null,
    maxEntries: HISTORY_LIMIT,
    diagnostics: null,

    addReadings(readings) {
      const { maxEntries } = get();
      const latestReadings = new Map(get().latestReadings);
      const history = new Map(get().history);
      for (const reading of readings) {
        const id = reading.sensorId;
        latestReadings.set(id, reading);
        history.set(id, appendCapped(history.get(id) ?? [], reading, maxEntries));
      }
      set({ latestReadings, history, isLoading: false });

      const { thresholds, defaultThresholds } = settings.getState();
      alerts.getState().evaluateReadings(get().sensors, latestReadings, thresholds, defaultThresholds);
    },

    setSensors: (sensors) => set({ sensors }),
    setLoading: (isLoading) => set({ isLoading }),
    setCpuMetrics: (cpuMetrics) => set({ cpuMetrics }),
    setDiagnostics: (diagnostics) => set({ diagnostics }),
  }));
}

export const sensorStore: SensorStore = createSensorStore(settingsStore, alertStore);
