// How a value of each sensor type is written. Values arrive in the base unit of their type;
// temperatures stay Celsius everywhere except on screen.
import type { SensorType } from '../../state/records';
import { reportedName, type ShownSensor } from '../../state/sensorPreferences';
import { settingsStore } from '../../state/settingsStore';
import { toDecimals } from './numbers';

export function convertTemperature(value: number, unit: string): number {
  return unit === 'F' ? (value * 9) / 5 + 32 : value;
}

/** The letter shown after "°": "F" for Fahrenheit, "C" for anything else. */
export function unitLetter(unit: string): 'C' | 'F' {
  return unit === 'F' ? 'F' : 'C';
}

/** A Celsius value in `unit`, to one decimal, with "°" and the unit letter (72.4°C). */
export function formatTemperature(celsius: number, unit: string): string {
  return `${toDecimals(convertTemperature(celsius, unit), 1)}°${unitLetter(unit)}`;
}

function scaled(value: number, steps: readonly [number, string][], smallest: string, smallestDecimals: number): string {
  for (const [factor, suffix] of steps) {
    if (value >= factor) return `${toDecimals(value / factor, 1)} ${suffix}`;
  }
  return `${toDecimals(value, smallestDecimals)} ${smallest}`;
}

/** Reads the temperature unit from the settings at the moment of the call. */
export function formatSensorValue(value: number, sensorType: SensorType | string): string {
  switch (sensorType) {
    case 'temperature':
      return formatTemperature(value, settingsStore.getState().temperatureUnit);
    case 'clock':
      return value >= 1000 ? `${toDecimals(value / 1000, 2)} GHz` : `${toDecimals(value, 0)} MHz`;
    case 'power':
      return `${toDecimals(value, 1)} W`;
    case 'voltage':
      return `${toDecimals(value, 3)} V`;
    case 'load':
      return `${toDecimals(value, 1)}%`;
    case 'fan':
      return `${toDecimals(value, 0)} RPM`;
    case 'throughput':
      return scaled(
        value,
        [
          [1e9, 'GB/s'],
          [1e6, 'MB/s'],
          [1e3, 'KB/s'],
        ],
        'B/s',
        0,
      );
    case 'data':
      return scaled(value, [[1000, 'TB']], 'GB', 1);
    case 'smallData':
      return scaled(value, [[1000, 'GB']], 'MB', 0);
    case 'factor':
      return `${toDecimals(value, 1)}×`;
    default:
      return toDecimals(value, 1);
  }
}

/**
 * The bridge's types have no current and no fan-controller duty: both arrive as "level",
 * as does every type the back end does not know. Their names tell them apart; any other
 * level stays a bare number rather than getting a unit it may not have.
 */
const LEVEL_UNITS: readonly [RegExp, string][] = [
  [/current/i, ' A'],
  [/control|duty/i, '%'],
];

/** A sensor's value with the unit its type, or for a level its name, gives it. */
export function formatReadingOf(
  value: number,
  sensor: Pick<ShownSensor, 'id' | 'name' | 'originalName' | 'sensorType'>,
): string {
  if (sensor.sensorType === 'level') {
    const unit = LEVEL_UNITS.find(([pattern]) => pattern.test(reportedName(sensor)) || pattern.test(sensor.id));
    if (unit) return `${toDecimals(value, 1)}${unit[1]}`;
  }
  return formatSensorValue(value, sensor.sensorType);
}
