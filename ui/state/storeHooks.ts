// React bindings: views select fields and redraw only when a selected field changes identity.
// The stores that change with every batch reach the views only while the page can be seen.
import { useStore, type StoreApi } from 'zustand';
import { alertStore, type AlertState } from './alertStore';
import { whileVisible } from './pageVisibility';
import { sensorStore, type SensorState } from './sensorStore';
import { settingsStore, type SettingsState } from './settingsStore';

const seenWhileVisible = <S>(store: StoreApi<S>): StoreApi<S> => ({
  ...store,
  subscribe: whileVisible(store.subscribe),
});
const visibleSensorStore = seenWhileVisible(sensorStore);
const visibleAlertStore = seenWhileVisible(alertStore);

export const useSettings = <T>(selector: (state: SettingsState) => T): T => useStore(settingsStore, selector);
export const useSensors = <T>(selector: (state: SensorState) => T): T => useStore(visibleSensorStore, selector);
export const useAlerts = <T>(selector: (state: AlertState) => T): T => useStore(visibleAlertStore, selector);
