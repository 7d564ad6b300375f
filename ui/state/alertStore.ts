// Turns the newest readings into alerts by each sensor's rule: raises one when a sensor
// has left the normal range for the hold time, follows it when its level changes (down
// only once the value is back past the limit by the hysteresis), withdraws it back at
// normal, and keeps the records of the levels entered, a log of every event and the
// user's dismissals.
import { createStore, type StoreApi } from 'zustand/vanilla';
import {
  higherLevel,
  limitOf,
  limitsFor,
  NO_ALERT_RULES,
  stepLevel,
  usableValue,
  type AlertRuleSettings,
  type ConditionSince,
  type LimitDirection,
  type SensorLimits,
} from './alertRules';
import type { SensorInfo, SensorReading, SensorType } from './records';
import type { AlertLevel, ThresholdMap, ThresholdPair } from './thresholds';

export const ALERT_HISTORY_LIMIT = 100;
export const ALERT_LOG_LIMIT = 1000;

export interface AlertRecord {
  sensorId: string;
  sensorName: string;
  level: 'warning' | 'critical';
  /** The value in the unit of the sensor's type (Celsius for temperatures). */
  temperature: number;
  threshold: number;
  timestamp: number;
  /** Absent: a temperature. */
  sensorType?: SensorType;
  /** Absent: "above". */
  direction?: LimitDirection;
}

export type AlertEventKind = 'raised' | 'escalated' | 'steppedDown' | 'cleared';

/** One line of the alert log. */
export interface AlertEvent {
  kind: AlertEventKind;
  sensorId: string;
  sensorName: string;
  sensorType: SensorType;
  direction: LimitDirection;
  /** The level entered; for a cleared alert, the level it left. */
  level: 'warning' | 'critical';
  value: number;
  /** The limit of `level`. */
  limit: number;
  timestamp: number;
  /** Cleared alerts only: milliseconds from the raise, and the furthest value past the limits. */
  durationMs?: number;
  peak?: number;
}

export interface AlertData {
  activeAlerts: readonly AlertRecord[];
  /** The levels entered (raises and changes of level), newest first. */
  alertHistory: readonly AlertRecord[];
  /** Every event, clearances included, newest first. */
  alertLog: readonly AlertEvent[];
  dismissedSensorIds: readonly string[];
}

export interface AlertActions {
  evaluateReadings(
    sensors: readonly SensorInfo[],
    latestReadings: ReadonlyMap<string, SensorReading>,
    thresholds: ThresholdMap,
    defaultThresholds: ThresholdPair,
    rules?: AlertRuleSettings,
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

/** The alert in force, from its raise on. */
interface Episode {
  raisedAt: number;
  peak: number;
}

type Raised = 'warning' | 'critical';

function recordOf(
  sensor: SensorInfo,
  value: number,
  limits: SensorLimits,
  level: Raised,
  direction: LimitDirection,
  time: number,
): AlertRecord {
  return {
    sensorId: sensor.id,
    sensorName: sensor.name,
    level,
    temperature: value,
    threshold: limitOf(limits, direction, level),
    timestamp: time,
    sensorType: sensor.sensorType,
    direction,
  };
}

function eventOf(
  kind: AlertEventKind,
  sensor: SensorInfo,
  value: number,
  limits: SensorLimits,
  level: Raised,
  direction: LimitDirection,
  time: number,
): AlertEvent {
  return {
    kind,
    sensorId: sensor.id,
    sensorName: sensor.name,
    sensorType: sensor.sensorType,
    direction,
    level,
    value,
    limit: limitOf(limits, direction, level),
    timestamp: time,
  };
}

export function createAlertStore(now: () => number = Date.now): AlertStore {
  // Engine bookkeeping that no view shows, so it is kept out of the published state.
  const conditions = new Map<string, ConditionSince>();
  const episodes = new Map<string, Episode>();

  return createStore<AlertState>()((set, get) => ({
    activeAlerts: [],
    alertHistory: [],
    alertLog: [],
    dismissedSensorIds: [],

    evaluateReadings(sensors, latestReadings, thresholds, defaultThresholds, rules = NO_ALERT_RULES) {
      const active = [...get().activeAlerts];
      const dismissed = [...get().dismissedSensorIds];
      // In the order they happen; put before the published lists once, at the end, so a
      // batch costs one copy of each list however many events it brings.
      const newRecords: AlertRecord[] = [];
      const newEvents: AlertEvent[] = [];
      let changed = false;
      const time = now();

      const undismiss = (sensorId: string) => {
        const at = dismissed.indexOf(sensorId);
        if (at >= 0) dismissed.splice(at, 1);
        return at >= 0;
      };

      for (const sensor of sensors) {
        const reading = latestReadings.get(sensor.id);
        if (!reading) continue;
        const limits = limitsFor(sensor, thresholds, defaultThresholds, rules);
        const at = active.findIndex((alert) => alert.sensorId === sensor.id);
        if (limits === null) {
          // The rule was removed: nothing watches the sensor any more.
          conditions.delete(sensor.id);
          if (at < 0) continue;
          active.splice(at, 1);
          episodes.delete(sensor.id);
          changed = true;
          continue;
        }
        const value = usableValue(reading, sensor.sensorType);
        if (value === null) continue;

        const current: AlertLevel = at >= 0 ? (active[at] as AlertRecord).level : 'normal';
        const step = stepLevel(value, limits, current, conditions.get(sensor.id), time);
        conditions.set(sensor.id, step.since);
        const { level, direction } = step;

        const episode = at >= 0 ? episodes.get(sensor.id) : undefined;
        if (episode) {
          const lowAlert = (active[at] as AlertRecord).direction === 'below';
          episode.peak = lowAlert ? Math.min(episode.peak, value) : Math.max(episode.peak, value);
        }

        if (level === 'normal') {
          if (at >= 0) {
            const ended = active[at] as AlertRecord;
            active.splice(at, 1);
            episodes.delete(sensor.id);
            newEvents.push({
              ...eventOf('cleared', sensor, value, limits, ended.level, ended.direction ?? 'above', time),
              durationMs: episode ? time - episode.raisedAt : 0,
              peak: episode?.peak ?? value,
            });
            changed = true;
          }
          if (step.clearOfLimits && undismiss(sensor.id)) changed = true;
          continue;
        }

        if (at >= 0) {
          if (current === level) continue;
          const changedRecord = recordOf(sensor, value, limits, level, direction, time);
          active[at] = changedRecord;
          newRecords.push(changedRecord);
          const kind = higherLevel(current, level) === level ? 'escalated' : 'steppedDown';
          newEvents.push(eventOf(kind, sensor, value, limits, level, direction, time));
          undismiss(sensor.id);
          changed = true;
        } else if (!dismissed.includes(sensor.id)) {
          const raised = recordOf(sensor, value, limits, level, direction, time);
          active.push(raised);
          newRecords.push(raised);
          newEvents.push(eventOf('raised', sensor, value, limits, level, direction, time));
          episodes.set(sensor.id, { raisedAt: time, peak: value });
          changed = true;
        }
      }

      // Publishing an unchanged state would still wake every observer.
      if (!changed) return;
      const newestFirst = <T>(added: T[], published: readonly T[], limit: number) =>
        added.length === 0 ? published : [...added.reverse(), ...published].slice(0, limit);
      set({
        activeAlerts: active,
        alertHistory: newestFirst(newRecords, get().alertHistory, ALERT_HISTORY_LIMIT),
        alertLog: newestFirst(newEvents, get().alertLog, ALERT_LOG_LIMIT),
        dismissedSensorIds: dismissed,
      });
    },

    dismissAlert(sensorId) {
      const { activeAlerts, dismissedSensorIds } = get();
      episodes.delete(sensorId);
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
      // An unwatched sensor's hold timer and peak must not carry over to when it is watched again.
      for (const sensorId of withdrawn) {
        conditions.delete(sensorId);
        episodes.delete(sensorId);
      }
      const affected =
        activeAlerts.some((alert) => withdrawn.has(alert.sensorId)) ||
        dismissedSensorIds.some((id) => withdrawn.has(id));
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
      set({ alertHistory: [], alertLog: [] });
    },
  }));
}

export const alertStore: AlertStore = createAlertStore();
