// Each sensor's current, lowest, highest and mean value over the session: since the back
// end started (or was last reset) in the desktop shell, since the page started on demo data.
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { SensorReading } from './records';

export interface SensorStats {
  current: number;
  min: number;
  max: number;
  mean: number;
  since: number;
}

interface Running extends SensorStats {
  count: number;
}

export interface SensorStatsState {
  stats: ReadonlyMap<string, SensorStats>;
  /** The back end's figures, as `get_sensor_stats` answers them. */
  setStats(stats: Record<string, SensorStats>): void;
  /** Adds readings to the figures kept here, for demo data without a back end. */
  addReadings(readings: readonly SensorReading[], now: number): void;
  clear(): void;
}

export type SensorStatsStore = StoreApi<SensorStatsState>;

export function createSensorStatsStore(): SensorStatsStore {
  return createStore<SensorStatsState>()((set, get) => ({
    stats: new Map(),
    setStats: (stats) => set({ stats: new Map(Object.entries(stats)) }),
    addReadings(readings, now) {
      const stats = new Map(get().stats as ReadonlyMap<string, Running>);
      for (const { sensorId, temperature: value } of readings) {
        if (value === null || !Number.isFinite(value)) continue;
        const before = stats.get(sensorId);
        const count = (before?.count ?? 0) + 1;
        stats.set(sensorId, {
          current: value,
          min: before ? Math.min(before.min, value) : value,
          max: before ? Math.max(before.max, value) : value,
          mean: before ? before.mean + (value - before.mean) / count : value,
          since: before?.since ?? now,
          count,
        });
      }
      set({ stats });
    },
    clear: () => set({ stats: new Map() }),
  }));
}

export const sensorStatsStore: SensorStatsStore = createSensorStatsStore();
