// The CPU page's figures and the choice of the sensors behind its two trends.
import type { CpuMetrics, SensorInfo, SensorReading } from '../../../state/records';
import { reportedName } from '../../../state/sensorPreferences';
import { groupSensors } from '../parts/groupSensors';
import { sensorFigure } from '../parts/readingValues';

export const CPU_KINDS = ['temperature', 'clock', 'load', 'power', 'voltage'] as const;
export type CpuKind = (typeof CPU_KINDS)[number];
export type CpuGroups = ReadonlyMap<CpuKind, readonly SensorInfo[]>;

type Readings = ReadonlyMap<string, SensorReading>;

/** Each figure is null when the processor has no sensor for it. */
export interface CpuSummary {
  /** Celsius. */
  avgTemp: number | null;
  /** Celsius. */
  maxTemp: number | null;
  /** Percent. */
  usage: number | null;
  /** Watts. */
  power: number | null;
}

export interface CpuTrendSensors {
  temperature: SensorInfo | undefined;
  load: SensorInfo | undefined;
}

/** Names that mark a package-wide temperature rather than a single core's. */
const PACKAGE_NAME_MARKS = ['package', 'core max', 'peci', 'enhanced cpu'];
const TOTAL_LOAD_ID = 'cpu-load-total';

export const isCpuSensor = (sensor: SensorInfo) => sensor.category === 'CPU';

/** CPU sensors by kind; a CPU sensor of another kind (a fan, say) belongs to none. */
export function groupCpuSensors(sensors: readonly SensorInfo[]): CpuGroups {
  return groupSensors(sensors.filter(isCpuSensor), CPU_KINDS, (sensor) => sensor.sensorType);
}

/** The latest values that exist for `sensors`, in their order. */
function latestValues(sensors: readonly SensorInfo[], readings: Readings): number[] {
  const values: number[] = [];
  for (const sensor of sensors) {
    const value = readings.get(sensor.id)?.temperature;
    if (typeof value === 'number') values.push(value);
  }
  return values;
}

const mean = (values: readonly number[]) =>
  values.length === 0 ? 0 : values.reduce((a, b) => a + b, 0) / values.length;

/**
 * Package power as the metrics record measured it; null when it has no power sensor behind
 * it (the record then carries a placeholder, not a measurement).
 */
export function measuredPackagePower(metrics: CpuMetrics | null): number | null {
  return metrics?.powerAvailable && typeof metrics.packagePower === 'number' ? metrics.packagePower : null;
}

/**
 * The headline figures. Usage and power come from the metrics record when it carries them
 * and from the load and power sensors until it does; a sensor that exists but has not yet
 * reported counts as 0.
 */
export function cpuSummary(groups: CpuGroups, readings: Readings, metrics: CpuMetrics | null): CpuSummary {
  const temperatureSensors = groups.get('temperature') ?? [];
  const loadSensors = groups.get('load') ?? [];
  const temperatures = latestValues(temperatureSensors, readings);
  const totalUsage = metrics && Object.hasOwn(metrics.usage, 'cpu-total') ? metrics.usage['cpu-total'] : undefined;
  const firstPower = groups.get('power')?.[0];
  let usage: number | null = null;
  if (typeof totalUsage === 'number') usage = totalUsage;
  else if (loadSensors.length > 0) usage = mean(latestValues(loadSensors, readings));
  return {
    avgTemp: temperatureSensors.length === 0 ? null : mean(temperatures),
    maxTemp: temperatureSensors.length === 0 ? null : temperatures.length === 0 ? 0 : Math.max(...temperatures),
    usage,
    power: measuredPackagePower(metrics) ?? sensorFigure(readings, firstPower, 0),
  };
}

export function cpuTrendSensors(sensors: readonly SensorInfo[], groups: CpuGroups): CpuTrendSensors {
  const packageSensor = sensors.find(
    (sensor) =>
      isCpuSensor(sensor) &&
      sensor.sensorType === 'temperature' &&
      PACKAGE_NAME_MARKS.some((mark) => reportedName(sensor).toLowerCase().includes(mark)),
  );
  const totalLoad = sensors.find((sensor) => sensor.id === TOTAL_LOAD_ID && isCpuSensor(sensor));
  return {
    temperature: packageSensor ?? groups.get('temperature')?.[0],
    load: totalLoad ?? groups.get('load')?.[0],
  };
}

/** Titles of the trends that have a sensor; a trend without one is not shown. */
export function trendTitles({ temperature, load }: CpuTrendSensors): { temperature: string; load: string } {
  const name = (sensor: SensorInfo | undefined, unnamed: string) => sensor?.name || unnamed;
  return {
    temperature: `${name(temperature, 'CPU Package')} Trend (Last 2 Min)`,
    load: `${name(load, 'CPU Total Load')} Trend (Last 2 Min)`,
  };
}
