// The Dashboard's figures. Readings outside 0 < value < 150 °C are glitches of a sensor
// (an unplugged probe reads 0 or −128, a broken one 255), so they are kept out of the
// summary and the warnings while the sensor cards still show them as they came.
import { isEstimated, type SensorInfo, type SensorReading } from '../../../state/records';
import { temperatureLevel, thresholdsFor, type ThresholdMap, type ThresholdPair } from '../../../state/thresholds';

type Readings = ReadonlyMap<string, SensorReading>;

export interface DashboardSummary {
  /** Active sensors with a value. */
  totalSensors: number;
  /** Celsius; 0 when no temperature sensor has a valid reading. */
  highestTemp: number;
  highestName: string;
  /** Celsius; 0 when no temperature sensor has a valid reading. */
  avgTemp: number;
}

export interface ThresholdWarning {
  name: string;
  level: 'warning' | 'critical';
  /** Celsius. */
  temp: number;
}

export const NO_HOTTEST_NAME = '—';

/** The sensor's latest value when it is a temperature in the plausible range, else null. */
export function validTemperature(sensor: SensorInfo, readings: Readings): number | null {
  if (sensor.sensorType !== 'temperature') return null;
  const value = readings.get(sensor.id)?.temperature;
  return typeof value === 'number' && Number.isFinite(value) && value > 0 && value < 150 ? value : null;
}

export function summarize(sensors: readonly SensorInfo[], readings: Readings): DashboardSummary {
  // A sensor counts as online once it has delivered a value, not merely by being listed.
  const totalSensors = sensors.filter(
    (sensor) => sensor.status === 'active' && typeof readings.get(sensor.id)?.temperature === 'number',
  ).length;
  let hottest: SensorReading | null = null;
  let sum = 0;
  let count = 0;
  for (const sensor of sensors) {
    const value = validTemperature(sensor, readings);
    if (value === null) continue;
    sum += value;
    count += 1;
    // Strictly greater, so of two equal values the earlier sensor stays the hottest.
    if (hottest === null || value > (hottest.temperature as number)) hottest = readings.get(sensor.id) as SensorReading;
  }
  if (hottest === null) return { totalSensors, highestTemp: 0, highestName: NO_HOTTEST_NAME, avgTemp: 0 };
  const hottestId = hottest.sensorId;
  return {
    totalSensors,
    highestTemp: hottest.temperature as number,
    highestName: sensors.find((sensor) => sensor.id === hottestId)?.name ?? hottestId,
    avgTemp: sum / count,
  };
}

/** Temperature sensors at or above their limits, in sensor order; a sensor's own limits win. */
export function thresholdWarnings(
  sensors: readonly SensorInfo[],
  readings: Readings,
  thresholds: ThresholdMap,
  defaultThresholds: ThresholdPair,
): ThresholdWarning[] {
  const warnings: ThresholdWarning[] = [];
  for (const sensor of sensors) {
    const value = validTemperature(sensor, readings);
    const reading = readings.get(sensor.id);
    if (value === null || (reading && isEstimated(reading))) continue;
    const level = temperatureLevel(value, thresholdsFor(sensor.id, thresholds, defaultThresholds));
    if (level !== 'normal') warnings.push({ name: sensor.name, level, temp: value });
  }
  return warnings;
}

/** The history of the first temperature sensor whose latest value is the hottest one. */
export function hottestHistory(
  sensors: readonly SensorInfo[],
  readings: Readings,
  history: ReadonlyMap<string, readonly SensorReading[]>,
  highestTemp: number,
): readonly SensorReading[] {
  if (highestTemp === 0) return [];
  const hottest = sensors.find(
    (sensor) => sensor.sensorType === 'temperature' && readings.get(sensor.id)?.temperature === highestTemp,
  );
  return (hottest && history.get(hottest.id)) ?? [];
}
