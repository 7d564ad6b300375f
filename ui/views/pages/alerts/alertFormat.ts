// How the Alerts page writes the dates and limits of alert records. Records hold Celsius;
// the page shows the chosen unit.
import type { AlertRecord } from '../../../state/alertStore';
import type { SensorReading } from '../../../state/records';
import { toDecimals } from '../../format/numbers';
import { convertTemperature, unitLetter } from '../../format/sensorValues';

const US_DATE = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', year: 'numeric' });

/** The local date, e.g. "Dec 14, 2025". */
export function formatAlertDate(timestamp: number): string {
  return US_DATE.format(timestamp);
}

/** A limit in whole degrees, e.g. "194°F". */
export function formatAlertThreshold(celsius: number, unit: string): string {
  return `${toDecimals(convertTemperature(celsius, unit), 0)}°${unitLetter(unit)}`;
}

export function capitalized(word: string): string {
  return word.charAt(0).toUpperCase() + word.slice(1);
}

export interface AlertSinceRaised {
  /** Celsius; null until the sensor has a value. */
  current: number | null;
  /** Celsius: the highest value from the one that raised the alert on, within the kept history. */
  peak: number;
}

/** What the sensor reads now and at most since `alert` was raised; the record itself stays as it was. */
export function sinceRaised(
  alert: AlertRecord,
  latest: SensorReading | null,
  history: readonly SensorReading[] = [],
): AlertSinceRaised {
  let peak = alert.temperature;
  for (const entry of history) {
    if (entry.timestamp >= alert.timestamp && typeof entry.temperature === 'number' && entry.temperature > peak) peak = entry.temperature;
  }
  const current = typeof latest?.temperature === 'number' ? latest.temperature : null;
  if (current !== null && current > peak) peak = current;
  return { current, peak };
}
