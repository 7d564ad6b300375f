// Which sensors the GPU page reads. Live sensor ids come from the sensor bridge, so each
// pick falls back from an id fragment to the sensor's type.
import type { SensorInfo } from '../../../state/records';
import type { SparklinePoint } from '../../charts/Sparkline';
import { convertTemperature } from '../../format/sensorValues';
import { sensorFigure, type History, type LatestReadings } from '../parts/readingValues';
import { trendPoints } from '../parts/trendPoints';

/** Shown when the GPU has no temperature sensor of its own and a CPU one stands in. */
export const FALLBACK_TEMP_LABEL = 'GPU Temp (CPU Die)';

export interface GpuSensorPicks {
  gpuSensors: readonly SensorInfo[];
  temperature?: SensorInfo;
  /** True when `temperature` is a CPU sensor standing in for a missing GPU one. */
  isFallbackTemp: boolean;
  coreLoad?: SensorInfo;
  vramLoad?: SensorInfo;
  power?: SensorInfo;
  coreClock?: SensorInfo;
  memClock?: SensorInfo;
}

/** Each figure is null when the GPU has no sensor for it. */
export interface GpuFigures {
  /** Degrees Celsius. */
  coreTemp: number | null;
  coreLoad: number | null;
  vramLoad: number | null;
  power: number | null;
  coreClock: number | null;
  memClock: number | null;
  hardwareName: string;
  isFallbackTemp: boolean;
  tempTrendName: string;
  loadTrendName: string;
  /** In the display unit; null when there is no sensor to follow. */
  tempTrend: SparklinePoint[] | null;
  loadTrend: SparklinePoint[] | null;
}

const idHas = (fragment: string) => (sensor: SensorInfo) => sensor.id.includes(fragment);
const ofType = (type: string) => (sensor: SensorInfo) => sensor.sensorType === type;

export function pickGpuSensors(sensors: readonly SensorInfo[]): GpuSensorPicks {
  const gpuSensors = sensors.filter((sensor) => sensor.category === 'GPU');
  const first = (test: (sensor: SensorInfo) => boolean) => gpuSensors.find(test);
  const loads = gpuSensors.filter(ofType('load'));

  const ownTemperature = first(idHas('temp-core')) ?? first(ofType('temperature'));
  const cpuTemperature = ownTemperature
    ? undefined
    : sensors.find((sensor) => sensor.category === 'CPU' && sensor.sensorType === 'temperature');

  return {
    gpuSensors,
    temperature: ownTemperature ?? cpuTemperature,
    isFallbackTemp: cpuTemperature !== undefined,
    coreLoad: first(idHas('load-core')) ?? loads[0],
    vramLoad: first(idHas('load-vram')) ?? first(idHas('vram')) ?? loads[1],
    power: first(ofType('power')),
    coreClock: first(idHas('clock-core')),
    memClock: first(idHas('clock-memory')),
  };
}

/** The figures and trends of the picked sensors. */
export function deriveGpuFigures(
  picks: GpuSensorPicks,
  latestReadings: LatestReadings,
  history: History,
  unit: string,
): GpuFigures {
  const value = (sensor: SensorInfo | undefined) => sensorFigure(latestReadings, sensor, 0);
  const toUnit = (celsius: number) => convertTemperature(celsius, unit);

  let tempTrendName = picks.temperature?.name ?? 'GPU Temp';
  if (picks.isFallbackTemp) tempTrendName = FALLBACK_TEMP_LABEL;

  return {
    coreTemp: value(picks.temperature),
    coreLoad: value(picks.coreLoad),
    vramLoad: value(picks.vramLoad),
    power: value(picks.power),
    coreClock: value(picks.coreClock),
    memClock: value(picks.memClock),
    hardwareName: picks.gpuSensors[0]?.hardwareName || 'GPU',
    isFallbackTemp: picks.isFallbackTemp,
    tempTrendName,
    loadTrendName: picks.coreLoad?.name ?? 'GPU Load',
    tempTrend: picks.temperature ? trendPoints(history.get(picks.temperature.id), toUnit) : null,
    loadTrend: picks.coreLoad ? trendPoints(history.get(picks.coreLoad.id)) : null,
  };
}
