// Turns the newest temperature readings into alerts: raises one when a sensor leaves the
// normal range, follows it when its level changes, withdraws it back at normal, and keeps
// a log of the last alert events and the user's dismissals.
import { createStore, type StoreApi } from 'zustand/vanilla';
import { isEstimated, type SensorInfo, type SensorReading } from './records';
import { temperatureLevel, thresholdsFor, type ThresholdMap, type ThresholdPair } from './thresholds';

export const ALERT_HISTORY_LIMIT = 100;

export interface AlertRecord {
  sensorId: string;
  sensorName: string;
  level: 'warning' | 'critical';
  temperature: number;
  threshold: number;
  timestamp: number;
}

export interface AlertData {
  activeAlerts: readonly AlertRecord[];
  alertHistory: readonly AlertRecord[];
  dismissedSensorIds: readonly string[];
}

export interface AlertActions {
  evaluateReadings(
    sensors: readonly SensorInfo[],
    latestReadings: ReadonlyMap<string, SensorReading>,
    thresholds: ThresholdMap,
    defaultThresholds: ThresholdPair,
  ): void;
  dismissAlert(sensorId: string): void;
  /** Drops the active alerts of sensors no longer watched, and their dismissals, without a log event. */
  withdrawAlerts(sensorIds: readonly string[]): void;
  /** Names the active alerts as the sensors are named now; the log keeps the names it was written with. */
  relabelAlerts(sensors: readonly SensorInfo[]): void;
  clearHistory(): void;
}

export type AlertState = AlertData & AlertActions;
export type AlertStore = StoreApi<AlertState>;

export function createAlertStore(now: () => number = Date.now): AlertStore {
  return createStore<AlertState>()((set, get) => ({
    activeAlerts: [],
    alertHistory: [],
    dismissedSensorIds: [],

    evaluateReadings(sensors, latestReadings, thresholds, defaultThresholds) {
      const active = [...get().activeAlerts];
      const history = [...get().alertHistory];
      const dismissed = [...get().dismissedSensorIds];
      let changed = false;

      const logEvent = (record: AlertRecord) => {
        history.unshift(record);
        if (history.length > ALERT_HISTORY_LIMIT) history.pop();
      };
      const undismiss = (sensorId: string) => {
        const at = dismissed.indexOf(sensorId);
        if (at >= 0) dismissed.splice(at, 1);
        return at >= 0;
      };

      for (const sensor of sensors) {
        if (sensor.sensorType !== 'temperature') continue;
        const reading = latestReadings.get(sensor.id);
        if (!reading || isEstimated(reading)) continue;
        const pair = thresholdsFor(sensor.id, thresholds, defaultThresholds);
        const level = temperatureLevel(reading.temperature, pair);
        const at = active.findIndex((alert) => alert.sensorId === sensor.id);

        if (level === 'normal') {
          if (at >= 0) {
            active.splice(at, 1);
            changed = true;
          }
          if (undismiss(sensor.id)) changed = true;
          continue;
        }

        const record = (): AlertRecord => ({
          sensorId: sensor.id,
          sensorName: sensor.name,
          level,
          temperature: reading.temperature as number,
          threshold: level === 'critical' ? pair.critical : pair.warning,
          timestamp: now(),
        });
        if (at >= 0) {
          if ((active[at] as AlertRecord).level === level) continue;
          const changedRecord = record();
          active[at] = changedRecord;
          logEvent(changedRecord);
          undismiss(sensor.id);
          changed = true;
        } else if (!dismissed.includes(sensor.id)) {
          const raised = record();
          active.push(raised);
          logEvent(raised);
          changed = true;
        }
      }

      // Publishing an unchanged state would still wake every observer.
      if (changed) set({ activeAlerts: active, alertHistory: history, dismissedSensorIds: dismissed });
    },

    dismissAlert(sensorId) {
      const { activeAlerts, dismissedSensorIds } = get();
      set({
        activeAlerts: activeAlerts.filter((alert) => alert.sensorId !== sensorId),
        dismissedSensorIds: dismissedSensorIds.includes(sensorId)
          ? dismissedSensorIds
          : [...dismissedSensorIds, sensorId],
      });
    },

    withdrawAlerts(sensorIds) {
      const { activeAlerts, dismissedSensorIds } = get();
      const withdrawn = new Set(sensorIds);
      const affected =
        activeAlerts.some((alert) => withdrawn.has(alert.sensorId)) || dismissedSensorIds.some((id) => withdrawn.has(id));
      if (!affected) return;
      set({
        activeAlerts: activeAlerts.filter((alert) => !withdrawn.has(alert.sensorId)),
        dismissedSensorIds: dismissedSensorIds.filter((id) => !withdrawn.has(id)),
      });
    },

    relabelAlerts(sensors) {
      const names = new Map(sensors.map((sensor) => [sensor.id, sensor.name]));
      const { activeAlerts } = get();
      const renamed = (alert: AlertRecord) => (names.get(alert.sensorId) ?? alert.sensorName) !== alert.sensorName;
      if (!activeAlerts.some(renamed)) return;
      set({
        activeAlerts: activeAlerts.map((alert) =>
          renamed(alert) ? { ...alert, sensorName: names.get(alert.sensorId) as string } : alert,
        ),
      });
    },

    clearHistory() {
      set({ alertHistory: [] });
    },
  }));
}

export const alertStore: AlertStore = createAlertStore();
