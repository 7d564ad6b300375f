// The in-memory home of live sensor data. Every update publishes new maps and new lists
// for the sensors it touched only, so views can tell what changed by identity alone.
import { createStore, type StoreApi } from 'zustand/vanilla';
import { alertStore, type AlertStore } from './alertStore';
import { HistorySnapshot } from './historySnapshot';
import type { BridgeDiagnostics, CpuMetrics, SensorInfo, SensorReading } from './records';
import { shownSensors, type ShownSensor } from './sensorPreferences';
import { settingsStore, type SettingsStore } from './settingsStore';

export const HISTORY_LIMIT = 900;

export interface SensorData {
  /** The sensor list as last delivered, in delivery order. */
  discoveredSensors: readonly SensorInfo[];
  /** What every page shows: `discoveredSensors` under the user's labels, without the hidden ones. */
  sensors: readonly ShownSensor[];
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
  /** Puts recorded readings before each sensor's live ones, keeping only those older than them. */
  prependHistory(earlier: ReadonlyMap<string, readonly SensorReading[]>): void;
  setSensors(sensors: readonly SensorInfo[]): void;
  setLoading(loading: boolean): void;
  setCpuMetrics(metrics: CpuMetrics | null): void;
  setDiagnostics(diagnostics: BridgeDiagnostics | null): void;
}

export type SensorState = SensorData & SensorActions;
export type SensorStore = StoreApi<SensorState>;

export function createSensorStore(settings: SettingsStore, alerts: AlertStore): SensorStore {
  const shown = (discovered: readonly SensorInfo[]) => {
    const { sensorLabels, hiddenSensors } = settings.getState();
    return shownSensors(discovered, sensorLabels, hiddenSensors);
  };

  const store = createStore<SensorState>()((set, get) => ({
    discoveredSensors: [],
    sensors: [],
    latestReadings: new Map(),
    history: HistorySnapshot.empty,
    isLoading: true,
    cpuMetrics: null,
    maxEntries: HISTORY_LIMIT,
    diagnostics: null,

    addReadings(readings) {
      const { maxEntries } = get();
      const latestReadings = new Map(get().latestReadings);
      for (const reading of readings) latestReadings.set(reading.sensorId, reading);
      const history = HistorySnapshot.of(get().history).append(readings, maxEntries);
      set({ latestReadings, history, isLoading: false });

      const { thresholds, defaultThresholds, alertRules, alertHoldSeconds, alertHysteresis } = settings.getState();
      const rules = { alertRules, alertHoldSeconds, alertHysteresis };
      alerts.getState().evaluateReadings(get().sensors, latestReadings, thresholds, defaultThresholds, rules);
    },

    prependHistory(earlier) {
      const { maxEntries } = get();
      const history = new Map(get().history);
      for (const [id, recorded] of earlier) {
        const live = history.get(id) ?? [];
        const firstLive = live[0]?.timestamp ?? Infinity;
        const older = recorded.filter((reading) => reading.timestamp < firstLive);
        if (older.length > 0) history.set(id, [...older, ...live].slice(-maxEntries));
      }
      set({ history: HistorySnapshot.of(history) });
    },

    setSensors: (discoveredSensors) => set({ discoveredSensors, sensors: shown(discoveredSensors) }),
    setLoading: (isLoading) => set({ isLoading }),
    setCpuMetrics: (cpuMetrics) => set({ cpuMetrics }),
    setDiagnostics: (diagnostics) => set({ diagnostics }),
  }));

  settings.subscribe((now, before) => {
    if (now.sensorLabels === before.sensorLabels && now.hiddenSensors === before.hiddenSensors) return;
    const sensors = shown(store.getState().discoveredSensors);
    store.setState({ sensors });
    if (now.sensorLabels !== before.sensorLabels) alerts.getState().relabelAlerts(sensors);
    const newlyHidden = now.hiddenSensors.filter((id) => !before.hiddenSensors.includes(id));
    // A hidden sensor is no longer evaluated, so an alert it raised would never clear.
    if (newlyHidden.length > 0) alerts.getState().withdrawAlerts(newlyHidden);
  });
  return store;
}

export const sensorStore: SensorStore = createSensorStore(settingsStore, alertStore);
