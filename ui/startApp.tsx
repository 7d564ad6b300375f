// Everything the page runs, loaded by main.tsx behind one import so that a module that
// fails while it loads shows the fault screen instead of an empty window.
import { alertStore } from './state/alertStore';
import { isDesktopShell } from './state/backendClient';
import { startDesktopNotifications, webNotifications } from './state/desktopNotifications';
import { startDesktopPreferenceSync } from './state/desktopPreferences';
import { usesDemoData } from './state/liveDataSource';
import { settingsStore } from './state/settingsStore';
import { App } from './views/App';
import { formatSensorValue } from './views/format/sensorValues';

// The settings store restores itself from local storage when its module loads, which
// happens above, before the first screen is drawn.
if (isDesktopShell()) startDesktopPreferenceSync(settingsStore);
startDesktopNotifications({
  alerts: alertStore,
  settings: settingsStore,
  sink: webNotifications,
  formatTemperature: (celsius) => formatSensorValue(celsius, 'temperature'),
  formatValue: formatSensorValue,
  usesDemoData: () => usesDemoData(settingsStore.getState().demoMode),
});
export { App };
