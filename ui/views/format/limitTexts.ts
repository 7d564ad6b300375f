// Limit fields: the texts shown for stored values and the commit that reads them back.
// Temperatures are stored in Celsius and typed in the chosen unit; Fahrenheit is shown in
// whole degrees. The Settings page and the rule editor share these rules and messages.
import type { ThresholdPair } from '../../state/thresholds';
import { convertTemperature } from './sensorValues';

export const NOT_NUMERIC_MESSAGE = 'Thresholds must be numeric values.';
export const INVALID_MESSAGE = 'Invalid thresholds.';

export interface ThresholdTexts {
  warning: string;
  critical: string;
}

/** A stored limit as typed: Fahrenheit in whole degrees, anything else as stored, in its shortest form. */
export function limitText(value: number, unit: string): string {
  return unit === 'F' ? String(Math.round(convertTemperature(value, 'F'))) : String(value);
}

/** Fahrenheit in whole degrees; Celsius as stored, in its shortest form. */
export function thresholdTexts(pair: ThresholdPair, unit: string): ThresholdTexts {
  return { warning: limitText(pair.warning, unit), critical: limitText(pair.critical, unit) };
}

/** The leading number of a text; NaN for an empty or non-numeric text. */
export function readLimitText(text: string): number {
  return Number.parseFloat(text);
}

/** A value typed in `unit` back in Celsius, not rounded. */
export function limitToCelsius(value: number, unit: string): number {
  return unit === 'F' ? ((value - 32) * 5) / 9 : value;
}

/** Runs a store update; returns the message to show, or null when it was accepted. */
export function updateOrMessage(update: () => void): string | null {
  try {
    update();
    return null;
  } catch (error) {
    return error instanceof Error && error.message !== '' ? error.message : INVALID_MESSAGE;
  }
}

/**
 * Reads both texts (each by its leading number), converts them to Celsius without
 * rounding and hands the pair to `update`. Returns the message to show, or null when the
 * pair was accepted.
 */
export function commitThresholdTexts(
  texts: ThresholdTexts,
  unit: string,
  update: (pair: ThresholdPair) => void,
): string | null {
  const warning = readLimitText(texts.warning);
  const critical = readLimitText(texts.critical);
  if (Number.isNaN(warning) || Number.isNaN(critical)) return NOT_NUMERIC_MESSAGE;
  return updateOrMessage(() =>
    update({ warning: limitToCelsius(warning, unit), critical: limitToCelsius(critical, unit) }),
  );
}
