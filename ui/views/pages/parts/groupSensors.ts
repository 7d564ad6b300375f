import type { SensorInfo } from '../../../state/records';

/**
 * Sensors sorted into the fixed `keys`, each group in the order of `sensors`. A sensor
 * whose key is not among them goes to `fallback`, or is left out when there is none.
 */
export function groupSensors<K extends string>(
  sensors: readonly SensorInfo[],
  keys: readonly K[],
  keyOf: (sensor: SensorInfo) => string,
  fallback?: K,
): ReadonlyMap<K, readonly SensorInfo[]> {
  const groups = new Map<K, SensorInfo[]>(keys.map((key) => [key, []]));
  for (const sensor of sensors) {
    const group = groups.get(keyOf(sensor) as K) ?? (fallback === undefined ? undefined : groups.get(fallback));
    group?.push(sensor);
  }
  return groups;
}
