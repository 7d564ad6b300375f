// Desktop notifications for alert events: each record the alert engine writes to its
// history (an alert raised, or its level changed) may become one, as the cooldown rule
// allows.
import type { AlertRecord, AlertStore } from './alertStore';
import { shouldNotify, type LastNotification } from './notificationRule';
import type { SensorType } from './records';
import type { SettingsStore } from './settingsStore';

export type NotificationPermissionState = NotificationPermission | 'unsupported';

/** Where notifications go; in the application, the Web Notifications API. */
export interface NotificationSink {
  permission(): NotificationPermissionState;
  requestPermission(): Promise<NotificationPermissionState>;
  show(title: string, body: string, tag: string): void;
}

const supported = () => typeof Notification !== 'undefined';

/** The desktop shell grants the page this permission; a browser asks its user. */
export const webNotifications: NotificationSink = {
  permission: () => (supported() ? Notification.permission : 'unsupported'),
  requestPermission: () => (supported() ? Notification.requestPermission() : Promise.resolve('unsupported')),
  show: (title, body, tag) => void new Notification(title, { body, tag }),
};

export interface DesktopNotificationOptions {
  alerts: AlertStore;
  settings: SettingsStore;
  sink: NotificationSink;
  /** A Celsius value written in the user's unit. */
  formatTemperature(celsius: number): string;
  /** A value of any other sensor type, with its unit. */
  formatValue?(value: number, sensorType: SensorType): string;
  /** Whether the alerts come from the demo simulator rather than the hardware. */
  usesDemoData(): boolean;
}

/** What the title calls the value of each sensor type. */
const QUANTITY: Partial<Record<SensorType, string>> = {
  temperature: 'temperature',
  fan: 'fan speed',
  voltage: 'voltage',
  load: 'load',
  power: 'power',
  clock: 'clock',
  throughput: 'throughput',
};

export function notificationText(
  record: AlertRecord,
  formatTemperature: (celsius: number) => string,
  formatValue: (value: number, sensorType: SensorType) => string = (value) => String(value),
): { title: string; body: string } {
  const sensorType = record.sensorType ?? 'temperature';
  const format = (value: number) =>
    sensorType === 'temperature' ? formatTemperature(value) : formatValue(value, sensorType);
  const low = record.direction === 'below';
  const quantity = QUANTITY[sensorType] ?? 'reading';
  return {
    title: `${record.sensorName}: ${record.level} ${low ? `low ${quantity}` : quantity}`,
    body: `${format(record.temperature)} ${low ? 'fell to' : 'reached'} the ${record.level} ${low ? 'low ' : ''}limit of ${format(record.threshold)}`,
  };
}

/** Returns the stop. */
export function startDesktopNotifications(options: DesktopNotificationOptions): () => void {
  const { alerts, settings, sink } = options;
  const log = new Map<string, LastNotification>();
  // Notifications are on by default, and simulated alarms about hardware the user may not
  // even have would be noise; with demo data they show only once the user has turned them
  // on during this session.
  let turnedOnThisSession = false;

  const askPermission = () => {
    if (sink.permission() !== 'default') return;
    sink
      .requestPermission()
      .catch((error: unknown) => console.error('[Notifications] Permission request failed:', error));
  };

  const notify = (record: AlertRecord) => {
    if (sink.permission() !== 'granted') return;
    if (options.usesDemoData() && !turnedOnThisSession) return;
    if (!shouldNotify(record, log, settings.getState().notifications)) return;
    const { title, body } = notificationText(record, options.formatTemperature, options.formatValue);
    try {
      sink.show(title, body, `calidra-alert-${record.sensorId}`);
    } catch (error) {
      console.error('[Notifications] Could not show a notification:', error);
      return;
    }
    log.set(record.sensorId, { at: record.timestamp, level: record.level });
  };

  if (settings.getState().notifications.enabled && !options.usesDemoData()) askPermission();

  // Called within the switch's click, which is when browsers let a page ask.
  const stopWatchingSettings = settings.subscribe((state, previous) => {
    if (state.notifications.enabled && !previous.notifications.enabled) {
      turnedOnThisSession = true;
      askPermission();
    }
  });

  const stopWatchingAlerts = alerts.subscribe((state, previous) => {
    if (state.alertHistory === previous.alertHistory) return;
    const known = new Set(previous.alertHistory);
    // The history is newest first; notify in the order the events happened.
    const added = state.alertHistory.filter((record) => !known.has(record)).reverse();
    for (const record of added) notify(record);
  });

  return () => {
    stopWatchingSettings();
    stopWatchingAlerts();
  };
}
