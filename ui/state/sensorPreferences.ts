// The user's sensor preferences applied to the delivered sensor list: labels replace the
// names that pages, charts and alerts show, and hidden sensors are left out. Pages read
// the result from the sensor store, so none of them has to know about either.
import type { SensorInfo } from './records';

/**
 * A sensor as the pages show it. When the user gave it a label, `name` is that label and
 * `originalName` the name its hardware reports, which code that recognises sensors by
 * name must use.
 */
export interface ShownSensor extends SensorInfo {
  readonly originalName?: string;
}

/** The name the sensor's hardware reports, whatever the user calls it. */
export function reportedName(sensor: Pick<ShownSensor, 'name' | 'originalName'>): string {
  return sensor.originalName ?? sensor.name;
}

/** Every sensor under its label; a sensor without one is passed on as it is, same object. */
export function labelSensors(
  sensors: readonly SensorInfo[],
  labels: Readonly<Record<string, string>>,
): readonly ShownSensor[] {
  if (Object.keys(labels).length === 0) return sensors;
  return sensors.map((sensor) => {
    const label = Object.hasOwn(labels, sensor.id) ? labels[sensor.id] : undefined;
    return label === undefined || label === sensor.name
      ? sensor
      : { ...sensor, name: label, originalName: sensor.name };
  });
}

/** The sensors every page shows: labelled, without the hidden ones, in delivery order. */
export function shownSensors(
  sensors: readonly SensorInfo[],
  labels: Readonly<Record<string, string>>,
  hidden: readonly string[],
): readonly ShownSensor[] {
  const labelled = labelSensors(sensors, labels);
  if (hidden.length === 0) return labelled;
  const hiddenIds = new Set(hidden);
  return labelled.filter((sensor) => !hiddenIds.has(sensor.id));
}
