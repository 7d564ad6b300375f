// The rule editor's fields: the texts shown for a sensor's stored rule, and the commit
// that reads every field back into one rule. Temperatures are typed in the chosen unit,
// every other type in its own; an empty field is a limit or an override left out.
import type { AlertRule, LevelLimits } from '../../../state/alertRules';
import type { SensorInfo } from '../../../state/records';
import type { ThresholdPair } from '../../../state/thresholds';
import {
  limitText,
  limitToCelsius,
  NOT_NUMERIC_MESSAGE,
  readLimitText,
  updateOrMessage,
} from '../../format/limitTexts';

export interface RuleTexts {
  aboveWarning: string;
  aboveCritical: string;
  belowWarning: string;
  belowCritical: string;
  holdSeconds: string;
  hysteresis: string;
}

/** The unit limits are typed in: the chosen one for temperatures, none to convert otherwise. */
export function typingUnit(sensor: Pick<SensorInfo, 'sensorType'>, unit: string): string {
  return sensor.sensorType === 'temperature' ? unit : '';
}

/** A margin is a difference, so Fahrenheit scales it without the offset. */
export const marginText = (margin: number, unit: string): string =>
  String(unit === 'F' ? Math.round(margin * 18) / 10 : margin);
const marginValue = (typed: number, unit: string) => (unit === 'F' ? (typed * 5) / 9 : typed);

export function ruleTexts(
  sensor: Pick<SensorInfo, 'sensorType'>,
  rule: AlertRule | undefined,
  temperaturePair: ThresholdPair,
  unit: string,
): RuleTexts {
  const typing = typingUnit(sensor, unit);
  const text = (value: number | null | undefined) =>
    value === null || value === undefined ? '' : limitText(value, typing);
  const above = sensor.sensorType === 'temperature' ? temperaturePair : rule?.above;
  return {
    aboveWarning: text(above?.warning),
    aboveCritical: text(above?.critical),
    belowWarning: text(rule?.below?.warning),
    belowCritical: text(rule?.below?.critical),
    holdSeconds: rule?.holdSeconds === undefined ? '' : String(rule.holdSeconds),
    hysteresis: rule?.hysteresis === undefined ? '' : marginText(rule.hysteresis, typing),
  };
}

/** Thrown inside the commit when a text holds no number. */
class NotNumeric extends Error {}

/**
 * Reads every field and hands the rule (and for a temperature its pair of high limits,
 * both required) to `update`. Returns the message to show, or null when it was accepted.
 */
export function commitRuleTexts(
  texts: RuleTexts,
  sensor: Pick<SensorInfo, 'sensorType'>,
  unit: string,
  update: (rule: AlertRule, temperaturePair?: ThresholdPair) => void,
): string | null {
  const typing = typingUnit(sensor, unit);
  const number = (text: string) => {
    const value = readLimitText(text);
    if (Number.isNaN(value)) throw new NotNumeric();
    return value;
  };
  const optional = (text: string) => (text.trim() === '' ? null : number(text));
  const limit = (text: string) => {
    const value = optional(text);
    return value === null ? null : limitToCelsius(value, typing);
  };
  const limits = (warning: string, critical: string): LevelLimits | undefined => {
    const pair = { warning: limit(warning), critical: limit(critical) };
    return pair.warning === null && pair.critical === null ? undefined : pair;
  };
  try {
    const rule: AlertRule = {};
    const below = limits(texts.belowWarning, texts.belowCritical);
    if (below) rule.below = below;
    const holdSeconds = optional(texts.holdSeconds);
    if (holdSeconds !== null) rule.holdSeconds = holdSeconds;
    const hysteresis = optional(texts.hysteresis);
    if (hysteresis !== null) rule.hysteresis = marginValue(hysteresis, typing);
    if (sensor.sensorType !== 'temperature') {
      const above = limits(texts.aboveWarning, texts.aboveCritical);
      if (above) rule.above = above;
      return updateOrMessage(() => update(rule));
    }
    const pair = {
      warning: limitToCelsius(number(texts.aboveWarning), typing),
      critical: limitToCelsius(number(texts.aboveCritical), typing),
    };
    return updateOrMessage(() => update(rule, pair));
  } catch (error) {
    if (error instanceof NotNumeric) return NOT_NUMERIC_MESSAGE;
    throw error;
  }
}
