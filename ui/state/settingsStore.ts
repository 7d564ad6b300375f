// The user's preferences: validated on change, written to local storage after every
// change and restored from it, synchronously, before the first screen is drawn.
import { createJSONStorage, persist, type StateStorage } from 'zustand/middleware';
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { AlertRule, AlertRuleMap } from './alertRules';
import {
  storedSensorIds,
  storedSensorLabels,
  validateAlertRule,
  validateCooldown,
  validateHoldSeconds,
  validateHysteresis,
  validatePollingInterval,
  validateSensorLabel,
  validateThresholds,
} from './settingsValidation';
import { thresholdsFor, type ThresholdMap, type ThresholdPair } from './thresholds';

export const SETTINGS_STORAGE_KEY = 'calidra-settings';

export type TemperatureUnit = 'C' | 'F';
export type ThemeName = 'dark' | 'midnight' | 'cyberpunk';
/** How the Dashboard orders the cards within each section. */
export type DashboardOrder = 'discovered' | 'hottest' | 'name';
export const DASHBOARD_ORDERS: readonly DashboardOrder[] = ['discovered', 'hottest', 'name'];

export interface NotificationPreferences {
  enabled: boolean;
  cooldownSeconds: number;
}

export interface MiniWidgetPreferences {
  enabled: boolean;
  position: { x: number; y: number };
  opacity: number;
}

export interface SettingsData {
  pollingInterval: number;
  thresholds: ThresholdMap;
  defaultThresholds: ThresholdPair;
  notifications: NotificationPreferences;
  miniWidget: MiniWidgetPreferences;
  temperatureUnit: TemperatureUnit;
  startWithWindows: boolean;
  minimizeToTray: boolean;
  theme: ThemeName;
  demoMode: boolean;
  /** Decorative animation off: pulses, fades, glides and springs. */
  reduceMotion: boolean;
  /** The user's own name per sensor id, shown wherever the sensor's name is. */
  sensorLabels: Readonly<Record<string, string>>;
  /** Sensor ids left out of every page, figure and alert (still recorded in history). */
  hiddenSensors: readonly string[];
  /** Sensor ids the Dashboard shows first, in their own section. */
  pinnedSensors: readonly string[];
  dashboardOrder: DashboardOrder;
  /** Per sensor id: limits besides a temperature's threshold pair, hold and hysteresis overrides. */
  alertRules: AlertRuleMap;
  /** Seconds a sensor must stay past a limit before its alert is raised. */
  alertHoldSeconds: number;
  /** How far, in the sensor's unit, a value must be back past a limit before its alert clears or steps down. */
  alertHysteresis: number;
}

export interface SettingsActions {
  updatePollingInterval(seconds: number): void;
  updateThreshold(sensorId: string, pair: ThresholdPair): void;
  updateDefaultThresholds(pair: ThresholdPair): void;
  updateNotifications(changes: Partial<NotificationPreferences>): void;
  setTemperatureUnit(unit: TemperatureUnit): void;
  setStartWithWindows(enabled: boolean): void;
  setMinimizeToTray(enabled: boolean): void;
  setTheme(theme: ThemeName): void;
  setDemoMode(enabled: boolean): void;
  setReduceMotion(enabled: boolean): void;
  /** An empty label (after trimming) gives the sensor its own name back. */
  renameSensor(sensorId: string, label: string): void;
  setSensorHidden(sensorId: string, hidden: boolean): void;
  setSensorPinned(sensorId: string, pinned: boolean): void;
  setDashboardOrder(order: DashboardOrder): void;
  /**
   * Replaces the sensor's rule, and for a temperature sensor its threshold pair (its high
   * limits) with it, in one change: both are checked before either is stored.
   */
  updateAlertRule(sensorId: string, rule: AlertRule, temperaturePair?: ThresholdPair): void;
  /** Puts the sensor back on the defaults: no rule and, for a temperature, the default pair. */
  removeAlertRule(sensorId: string): void;
  updateAlertDefaults(changes: Partial<Pick<SettingsData, 'alertHoldSeconds' | 'alertHysteresis'>>): void;
  getThresholdsForSensor(sensorId: string): ThresholdPair;
}

export type SettingsState = SettingsData & SettingsActions;
export type SettingsStore = StoreApi<SettingsState>;

export const DEFAULT_SETTINGS: Readonly<SettingsData> = Object.freeze({
  pollingInterval: 2,
  thresholds: {},
  defaultThresholds: { warning: 75, critical: 90 },
  notifications: { enabled: true, cooldownSeconds: 60 },
  miniWidget: { enabled: false, position: { x: 0, y: 0 }, opacity: 0.85 },
  temperatureUnit: 'C',
  startWithWindows: false,
  minimizeToTray: false,
  theme: 'dark',
  demoMode: false,
  // Until a choice is stored, the system's own request for less motion decides instead.
  reduceMotion: false,
  sensorLabels: {},
  hiddenSensors: [],
  pinnedSensors: [],
  dashboardOrder: 'discovered',
  alertRules: {},
  alertHoldSeconds: 0,
  alertHysteresis: 0,
});

const SETTINGS_FIELDS = Object.keys(DEFAULT_SETTINGS) as (keyof SettingsData)[];

// Fields whose stored value is cleaned entry by entry; the others are taken as stored.
const STORED_VALUE_CLEANERS: { [F in keyof SettingsData]?: (stored: never) => SettingsData[F] } = {
  sensorLabels: storedSensorLabels,
  hiddenSensors: storedSensorIds,
  pinnedSensors: storedSensorIds,
  dashboardOrder: (order: string) =>
    DASHBOARD_ORDERS.includes(order as DashboardOrder) ? (order as DashboardOrder) : 'discovered',
  alertRules: wellFormedRules,
};

/** `ids` with `id` in it or not, as `member` says; the same list when nothing changes. */
function withMember(ids: readonly string[], id: string, member: boolean): readonly string[] {
  if (ids.includes(id) === member) return ids;
  return member ? [...ids, id] : ids.filter((other) => other !== id);
}

function jsonKind(value: unknown): string {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'array';
  return typeof value;
}

// Stored values are taken as stored, but a field of the wrong JSON kind (thresholds as a
// number, say) would break every batch of readings, so such a field keeps its default.
function mergeStoredSettings(stored: unknown, current: SettingsState): SettingsState {
  if (jsonKind(stored) !== 'object') return current;
  const restored: Partial<SettingsData> = {};
  for (const field of SETTINGS_FIELDS) {
    if (!Object.hasOwn(stored as object, field)) continue;
    const value = (stored as Record<string, unknown>)[field];
    if (jsonKind(value) === jsonKind(DEFAULT_SETTINGS[field])) {
      const clean = STORED_VALUE_CLEANERS[field] as ((stored: unknown) => unknown) | undefined;
      Object.assign(restored, { [field]: clean ? clean(value) : value });
    } else {
      console.warn(`[SettingsStore] Ignoring stored "${field}": expected ${jsonKind(DEFAULT_SETTINGS[field])}`);
    }
  }
  return { ...current, ...restored };
}

// One sensor's malformed rule is dropped; the other rules stay.
function wellFormedRules(stored: Record<string, unknown>): AlertRuleMap {
  const rules: Record<string, AlertRule> = {};
  for (const [sensorId, rule] of Object.entries(stored)) {
    try {
      if (jsonKind(rule) !== 'object') throw new Error('not a record');
      validateAlertRule(rule as AlertRule);
      rules[sensorId] = rule as AlertRule;
    } catch (error) {
      console.warn(`[SettingsStore] Ignoring the stored alert rule of "${sensorId}": ${String(error)}`);
    }
  }
  return rules;
}

function pickSettings(state: SettingsState): SettingsData {
  const data = {} as Record<keyof SettingsData, unknown>;
  for (const field of SETTINGS_FIELDS) data[field] = state[field];
  return data as SettingsData;
}

function systemAsksForLessMotion(): boolean {
  // The benchmarks run the stores in Node, where there is no window at all.
  return (
    typeof window !== 'undefined' &&
    typeof window.matchMedia === 'function' &&
    window.matchMedia('(prefers-reduced-motion: reduce)').matches
  );
}

/**
 * `getStorage` is asked once; when it throws (no local storage at all) the store keeps
 * its values in memory only and warns on every change. `lessMotionAsked` tells whether the
 * system asks for reduced motion, the default of `reduceMotion`.
 */
export function createSettingsStore(
  getStorage: () => StateStorage = () => window.localStorage,
  lessMotionAsked: () => boolean = systemAsksForLessMotion,
): SettingsStore {
  return createStore<SettingsState>()(
    persist(
      (set, get) => ({
        ...structuredClone(DEFAULT_SETTINGS),
        reduceMotion: lessMotionAsked(),
        updatePollingInterval(seconds) {
          validatePollingInterval(seconds);
          set({ pollingInterval: seconds });
        },
        updateThreshold(sensorId, pair) {
          validateThresholds(pair);
          set({ thresholds: { ...get().thresholds, [sensorId]: pair } });
        },
        updateDefaultThresholds(pair) {
          validateThresholds(pair);
          set({ defaultThresholds: pair });
        },
        updateNotifications(changes) {
          if (Object.hasOwn(changes, 'cooldownSeconds')) validateCooldown(changes.cooldownSeconds as number);
          set({ notifications: { ...get().notifications, ...changes } });
        },
        setTemperatureUnit: (temperatureUnit) => set({ temperatureUnit }),
        setStartWithWindows: (startWithWindows) => set({ startWithWindows }),
        setMinimizeToTray: (minimizeToTray) => set({ minimizeToTray }),
        setTheme: (theme) => set({ theme }),
        setDemoMode: (demoMode) => set({ demoMode }),
        setReduceMotion: (reduceMotion) => set({ reduceMotion }),
        renameSensor(sensorId, label) {
          const kept = validateSensorLabel(label);
          const others = Object.entries(get().sensorLabels).filter(([id]) => id !== sensorId);
          set({ sensorLabels: Object.fromEntries(kept === '' ? others : [...others, [sensorId, kept]]) });
        },
        setSensorHidden: (sensorId, hidden) =>
          set({ hiddenSensors: withMember(get().hiddenSensors, sensorId, hidden) }),
        setSensorPinned: (sensorId, pinned) =>
          set({ pinnedSensors: withMember(get().pinnedSensors, sensorId, pinned) }),
        setDashboardOrder: (dashboardOrder) => set({ dashboardOrder }),
        updateAlertRule(sensorId, rule, temperaturePair) {
          if (temperaturePair) validateThresholds(temperaturePair);
          validateAlertRule(rule, temperaturePair);
          const alertRules = { ...get().alertRules, [sensorId]: rule };
          if (!temperaturePair) return set({ alertRules });
          set({ alertRules, thresholds: { ...get().thresholds, [sensorId]: temperaturePair } });
        },
        removeAlertRule(sensorId) {
          const without = <T>(map: Readonly<Record<string, T>>) =>
            Object.fromEntries(Object.entries(map).filter(([id]) => id !== sensorId));
          set({ alertRules: without(get().alertRules), thresholds: without(get().thresholds) });
        },
        updateAlertDefaults(changes) {
          if (changes.alertHoldSeconds !== undefined) validateHoldSeconds(changes.alertHoldSeconds);
          if (changes.alertHysteresis !== undefined) validateHysteresis(changes.alertHysteresis);
          set(changes);
        },
        getThresholdsForSensor(sensorId) {
          const { thresholds, defaultThresholds } = get();
          return thresholdsFor(sensorId, thresholds, defaultThresholds);
        },
      }),
      {
        name: SETTINGS_STORAGE_KEY,
        version: 0,
        storage: createJSONStorage(getStorage),
        partialize: pickSettings,
        merge: mergeStoredSettings,
      },
    ),
  );
}

/** The one settings store of the running user interface. */
export const settingsStore: SettingsStore = createSettingsStore();
