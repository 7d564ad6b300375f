// The unit each sensor type's values arrive in (temperatures in Celsius, whatever is shown).
import type { SensorType } from '../../state/records';

const BASE_UNITS: Partial<Record<SensorType, string>> = {
  temperature: '°C',
  fan: 'RPM',
  voltage: 'V',
  power: 'W',
  load: '%',
  clock: 'MHz',
  throughput: 'B/s',
  data: 'GB',
  smallData: 'MB',
};

/** Empty for a type without a unit of its own (a factor, a level). */
export function baseUnitOf(sensorType: SensorType): string {
  return BASE_UNITS[sensorType] ?? '';
}
