// A sensor's alert limits in one short line, as the Sensors table shows them.
import type { LevelLimits, SensorLimits } from '../../state/alertRules';
import type { SensorInfo } from '../../state/records';
import { formatReadingOf } from './sensorValues';

export const NO_LIMITS = '—';

/** "▲ 75.0°C / 90.0°C" for high limits (warning / critical), "▼ 600 RPM / 200 RPM" for low ones. */
export function limitSummary(
  limits: SensorLimits | null,
  sensor: Pick<SensorInfo, 'id' | 'name' | 'sensorType'>,
): string {
  if (limits === null) return NO_LIMITS;
  const side = (mark: string, pair: LevelLimits | null) => {
    if (pair === null) return null;
    const value = (limit: number | null) => (limit === null ? '–' : formatReadingOf(limit, sensor));
    return `${mark} ${value(pair.warning)} / ${value(pair.critical)}`;
  };
  return [side('▲', limits.above), side('▼', limits.below)].filter(Boolean).join('  ');
}

/** Just the sides that have limits, "▲", "▼" or "▲▼", for where the whole line does not fit. */
export function limitMarks(limits: SensorLimits | null): string {
  if (limits === null) return NO_LIMITS;
  return `${limits.above ? '▲' : ''}${limits.below ? '▼' : ''}`;
}
