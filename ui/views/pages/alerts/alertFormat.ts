// How the Alerts page writes the dates and limits of alert records. Records hold Celsius;
// the page shows the chosen unit.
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
