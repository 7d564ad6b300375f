// React bindings: views select fields and redraw only when a selected field changes identity.
import { useStore } from 'zustand';
import { alertStore, type AlertState } from './alertStore';
import { sensorStore, type SensorState } from './sensorStore';
import { settingsStore, type SettingsState } from './settingsStore';

export const useSettings = <T>(selector: (state: SettingsState) => T): T => useStore(settingsStore, selector);
export const useSensors = <T>(selector: (state: SensorState) => T): T => useStore(sensorStore, selector);
export const useAlerts = <T>(selector: (state: AlertState) => T): T => useStore(alertStore, selector);
