// The Sensors table's rows: which sensors a filter keeps and in what order they stand.
import type { SensorInfo } from '../../../state/records';
import { reportedName, type ShownSensor } from '../../../state/sensorPreferences';
import type { SensorStats } from '../../../state/sensorStats';

export type SensorColumn = 'name' | 'hardware' | 'category' | 'current' | 'min' | 'max' | 'mean';

export interface SensorSort {
  column: SensorColumn;
  descending: boolean;
}

export interface SensorFilter {
  text: string;
  /** Empty for every category. */
  category: string;
}

const textOf: Record<'name' | 'hardware' | 'category', (sensor: SensorInfo) => string> = {
  name: (sensor) => sensor.name,
  hardware: (sensor) => sensor.hardwareName,
  category: (sensor) => sensor.category,
};

/** Sensors whose label, reported name, hardware or id holds the text (any case) in the chosen category. */
export function filterSensors<S extends ShownSensor>(sensors: readonly S[], filter: SensorFilter): S[] {
  const needle = filter.text.trim().toLocaleLowerCase();
  return sensors.filter(
    (sensor) =>
      (filter.category === '' || sensor.category === filter.category) &&
      (needle === '' ||
        [sensor.name, reportedName(sensor), sensor.hardwareName, sensor.id].some((text) =>
          text.toLocaleLowerCase().includes(needle),
        )),
  );
}

/**
 * Sorted by the column; sensors without a figure yet go last either way, and ties keep
 * the name order so rows do not jump between equal values.
 */
export function sortSensors<S extends SensorInfo>(
  sensors: readonly S[],
  stats: ReadonlyMap<string, SensorStats>,
  sort: SensorSort,
): S[] {
  const direction = sort.descending ? -1 : 1;
  const byName = (a: SensorInfo, b: SensorInfo) => a.name.localeCompare(b.name, undefined, { numeric: true });
  const { column } = sort;
  if (column === 'name' || column === 'hardware' || column === 'category') {
    const text = textOf[column];
    return [...sensors].sort(
      (a, b) => direction * text(a).localeCompare(text(b), undefined, { numeric: true }) || byName(a, b),
    );
  }
  return [...sensors].sort((a, b) => {
    const first = stats.get(a.id)?.[column];
    const second = stats.get(b.id)?.[column];
    if (first === undefined || second === undefined) {
      return (first === undefined ? 1 : 0) - (second === undefined ? 1 : 0) || byName(a, b);
    }
    return direction * (first - second) || byName(a, b);
  });
}

/** The categories present, in the order they first appear. */
export function categoriesOf(sensors: readonly SensorInfo[]): string[] {
  return [...new Set(sensors.map((sensor) => sensor.category))];
}
