// When an alert event earns a desktop notification. The cooldown counts per sensor, from
// the last notification that sensor actually showed.
import type { AlertRecord } from './alertStore';
import { DEFAULT_SETTINGS, type NotificationPreferences } from './settingsStore';

export interface LastNotification {
  /** The alert record's time, milliseconds since the epoch. */
  at: number;
  level: AlertRecord['level'];
}

/** The last notification shown per sensor id. */
export type NotificationLog = ReadonlyMap<string, LastNotification>;

/**
 * A sensor that notified less than `cooldownSeconds` ago stays quiet, unless it went from
 * warning to critical since: a worse level is news however soon it comes.
 */
export function shouldNotify(
  record: AlertRecord,
  log: NotificationLog,
  preferences: Partial<NotificationPreferences>,
): boolean {
  if (preferences.enabled !== true) return false;
  const last = log.get(record.sensorId);
  if (!last) return true;
  if (last.level === 'warning' && record.level === 'critical') return true;
  // A stored record may lack the cooldown; the default then holds.
  const cooldown = Number.isFinite(preferences.cooldownSeconds)
    ? (preferences.cooldownSeconds as number)
    : DEFAULT_SETTINGS.notifications.cooldownSeconds;
  const elapsed = record.timestamp - last.at;
  // A clock set back makes the elapsed time negative; that is no reason for silence.
  return elapsed < 0 || elapsed >= cooldown * 1000;
}
