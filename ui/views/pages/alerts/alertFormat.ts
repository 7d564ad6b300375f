// How the Alerts page writes the dates and limits of alert records. Records hold Celsius;
// the page shows the chosen unit.
import type { LimitDirection } from '../../../state/alertRules';
import type { AlertEventKind, AlertRecord } from '../../../state/alertStore';
import type { SensorReading, SensorType } from '../../../state/records';
import { toDecimals } from '../../format/numbers';
import { convertTemperature, formatSensorValue, formatTemperature, unitLetter } from '../../format/sensorValues';

const US_DATE = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', year: 'numeric' });

/** The local date, e.g. "Dec 14, 2025". */
export function formatAlertDate(timestamp: number): string {
  return US_DATE.format(timestamp);
}

/** A limit in whole degrees, e.g. "194°F". */
export function formatAlertThreshold(celsius: number, unit: string): string {
  return `${toDecimals(convertTemperature(celsius, unit), 0)}°${unitLetter(unit)}`;
}

/** A recorded value in the unit of its type; temperatures in `unit`. Records of old carry no type: temperatures. */
export function formatAlertValue(value: number, sensorType: SensorType | undefined, unit: string): string {
  return (sensorType ?? 'temperature') === 'temperature'
    ? formatTemperature(value, unit)
    : formatSensorValue(value, sensorType as SensorType);
}

/** A limit; a low one is marked "▼". */
export function formatAlertLimit(
  limit: number,
  sensorType: SensorType | undefined,
  unit: string,
  direction?: LimitDirection,
): string {
  const text =
    (sensorType ?? 'temperature') === 'temperature'
      ? formatAlertThreshold(limit, unit)
      : formatSensorValue(limit, sensorType as SensorType);
  return direction === 'below' ? `▼ ${text}` : text;
}

export const EVENT_WORDS: Readonly<Record<AlertEventKind, string>> = {
  raised: 'raised',
  escalated: 'escalated',
  steppedDown: 'stepped down',
  cleared: 'cleared',
};

/** "45 s", "4 min 12 s", "2 h 5 min". */
export function formatDuration(ms: number): string {
  const seconds = Math.max(0, Math.round(ms / 1000));
  if (seconds < 60) return `${seconds} s`;
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes} min ${seconds % 60} s`;
  return `${Math.floor(minutes / 60)} h ${minutes % 60} min`;
}

export function capitalized(word: string): string {
  return word.charAt(0).toUpperCase() + word.slice(1);
}

export interface AlertSinceRaised {
  /** Celsius; null until the sensor has a value. */
  current: number | null;
  /** The furthest value past the limit (the lowest for a low limit) from the raise on, within the kept history. */
  peak: number;
}

/** What the sensor reads now and at its furthest since `alert` was raised; the record itself stays as it was. */
export function sinceRaised(
  alert: AlertRecord,
  latest: SensorReading | null,
  history: readonly SensorReading[] = [],
): AlertSinceRaised {
  const further = alert.direction === 'below' ? Math.min : Math.max;
  let peak = alert.temperature;
  for (const entry of history) {
    if (entry.timestamp >= alert.timestamp && typeof entry.temperature === 'number')
      peak = further(peak, entry.temperature);
  }
  const current = typeof latest?.temperature === 'number' ? latest.temperature : null;
  if (current !== null) peak = further(peak, current);
  return { current, peak };
}
