// The Storage page's drives: storage sensors grouped by the hardware they belong to, and
// the figures of each drive picked by sensor type and id fragment.
import type { SensorInfo } from '../../../state/records';
import type { SparklinePoint } from '../../charts/Sparkline';
import {
  sensorFigure,
  sharedTimestamps,
  valuesByTime,
  type History,
  type LatestReadings,
} from '../parts/readingValues';

export const UNKNOWN_DRIVE = 'Unknown Drive';
/** The throughput trend is in MB/s of 2^20 bytes. */
const BYTES_PER_MB = 1_048_576;

export interface Drive {
  name: string;
  sensors: readonly SensorInfo[];
}

/** Each figure is null when the drive has no sensor for it. */
export interface DriveRecord extends Drive {
  /** Degrees Celsius. */
  temp: number | null;
  /** Bytes per second. */
  readSpeed: number | null;
  writeSpeed: number | null;
  /** Gigabytes. */
  written: number | null;
  /** Percent; 100 until the drive's health sensor has reported. */
  health: number | null;
  spare: number | null;
  /** `read` and `write` in MB/s. */
  throughputData: SparklinePoint[];
}

/** Storage sensors by hardware name, drives and sensors both in the order they first occur. */
export function groupDrives(sensors: readonly SensorInfo[]): Drive[] {
  const drives = new Map<string, SensorInfo[]>();
  for (const sensor of sensors) {
    if (sensor.category !== 'Storage') continue;
    const name = sensor.hardwareName || UNKNOWN_DRIVE;
    const group = drives.get(name);
    if (group) group.push(sensor);
    else drives.set(name, [sensor]);
  }
  return [...drives].map(([name, driveSensors]) => ({ name, sensors: driveSensors }));
}

function firstOf(sensors: readonly SensorInfo[], type: string, idFragment = ''): SensorInfo | undefined {
  return sensors.find((sensor) => sensor.sensorType === type && sensor.id.includes(idFragment));
}

function throughputPoints(history: History, read?: SensorInfo, write?: SensorInfo): SparklinePoint[] {
  const readHistory = read ? (history.get(read.id) ?? []) : [];
  const writeHistory = write ? (history.get(write.id) ?? []) : [];
  const reads = valuesByTime(readHistory, 'last');
  const writes = valuesByTime(writeHistory, 'first');
  return sharedTimestamps([readHistory, writeHistory]).map((time) => ({
    time,
    read: (reads.get(time) ?? 0) / BYTES_PER_MB,
    write: (writes.get(time) ?? 0) / BYTES_PER_MB,
  }));
}

export function driveRecord(drive: Drive, latestReadings: LatestReadings, history: History): DriveRecord {
  const { sensors } = drive;
  const read = firstOf(sensors, 'throughput', 'read');
  const write = firstOf(sensors, 'throughput', 'write');
  const value = (sensor: SensorInfo | undefined, fallback: number) => sensorFigure(latestReadings, sensor, fallback);
  return {
    ...drive,
    temp: value(firstOf(sensors, 'temperature'), 0),
    readSpeed: value(read, 0),
    writeSpeed: value(write, 0),
    written: value(firstOf(sensors, 'data'), 0),
    health: value(firstOf(sensors, 'load', 'health'), 100),
    spare: value(firstOf(sensors, 'load', 'spare'), 100),
    throughputData: throughputPoints(history, read, write),
  };
}
