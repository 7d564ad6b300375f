// Where each card stands on the Dashboard: pinned sensors first in their own section, and
// within each section the order the user chose.
import type { SensorReading } from '../../../state/records';
import type { ShownSensor } from '../../../state/sensorPreferences';
import type { DashboardOrder } from '../../../state/settingsStore';
import { validTemperature } from './dashboardFigures';

export interface DashboardLayout {
  pinned: readonly ShownSensor[];
  /** Every sensor not pinned, still to be grouped by category. */
  others: readonly ShownSensor[];
}

const byName = (a: ShownSensor, b: ShownSensor) => a.name.localeCompare(b.name, undefined, { numeric: true });

/**
 * The sensors in the chosen order. "hottest" puts temperatures with a plausible reading
 * first, highest first, and leaves the rest after them as discovered; sorting is stable,
 * so equal values keep the order of discovery.
 */
export function orderSensors(
  sensors: readonly ShownSensor[],
  order: DashboardOrder,
  readings: ReadonlyMap<string, SensorReading>,
): readonly ShownSensor[] {
  if (order === 'name') return [...sensors].sort(byName);
  if (order !== 'hottest') return sensors;
  const heat = new Map(sensors.map((sensor) => [sensor.id, validTemperature(sensor, readings) ?? -Infinity]));
  return [...sensors].sort((a, b) => (heat.get(b.id) as number) - (heat.get(a.id) as number) || 0);
}

export function dashboardLayout(
  sensors: readonly ShownSensor[],
  pinnedIds: readonly string[],
  order: DashboardOrder,
  readings: ReadonlyMap<string, SensorReading>,
): DashboardLayout {
  const ordered = orderSensors(sensors, order, readings);
  if (pinnedIds.length === 0) return { pinned: [], others: ordered };
  const pinned = new Set(pinnedIds);
  return {
    pinned: ordered.filter((sensor) => pinned.has(sensor.id)),
    others: ordered.filter((sensor) => !pinned.has(sensor.id)),
  };
}

/** Whether two lists hold the same sensors in the same order. */
export function sameSensors(a: readonly ShownSensor[], b: readonly ShownSensor[]): boolean {
  return a.length === b.length && a.every((sensor, index) => sensor === b[index]);
}
