// The default-threshold fields of the Settings page: the texts shown for the stored
// Celsius pair, and the commit that reads both texts back in the chosen unit.
import type { ThresholdPair } from '../../../state/thresholds';
import { convertTemperature } from '../../format/sensorValues';

export const NOT_NUMERIC_MESSAGE = 'Thresholds must be numeric values.';
export const INVALID_MESSAGE = 'Invalid thresholds.';

export interface ThresholdTexts {
  warning: string;
  critical: string;
}

/** Fahrenheit in whole degrees; Celsius as stored, in its shortest form. */
export function thresholdTexts(pair: ThresholdPair, unit: string): ThresholdTexts {
  const show = (celsius: number) => (unit === 'F' ? String(Math.round(convertTemperature(celsius, 'F'))) : String(celsius));
  return { warning: show(pair.warning), critical: show(pair.critical) };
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
  const warning = Number.parseFloat(texts.warning);
  const critical = Number.parseFloat(texts.critical);
  if (Number.isNaN(warning) || Number.isNaN(critical)) return NOT_NUMERIC_MESSAGE;
  const toCelsius = (value: number) => (unit === 'F' ? ((value - 32) * 5) / 9 : value);
  try {
    update({ warning: toCelsius(warning), critical: toCelsius(critical) });
    return null;
  } catch (error) {
    return error instanceof Error && error.message !== '' ? error.message : INVALID_MESSAGE;
  }
}
