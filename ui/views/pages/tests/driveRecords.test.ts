import { describe, expect, it } from 'vitest';
import type { SensorInfo } from '../../../state/records';
import { reading, sensor } from '../../../state/tests/fixtures';
import { driveRecord, groupDrives } from '../storage/driveRecords';

const storage = (id: string, type: SensorInfo['sensorType'], hardwareName = 'Disk A') =>
  sensor(id, type, { category: 'Storage', hardwareName });
const MB = 1_048_576;

describe('groupDrives', () => {
  it('groups storage sensors by hardware name in order of first occurrence, empty names as "Unknown Drive"', () => {
    const sensors = [
      storage('a-temp', 'temperature', 'Disk A'),
      sensor('cpu', 'temperature'),
      storage('x-temp', 'temperature', ''),
      storage('b-temp', 'temperature', 'Disk B'),
      storage('a-read', 'throughput', 'Disk A'),
      storage('x-read', 'throughput', ''),
    ];
    expect(groupDrives(sensors).map((drive) => [drive.name, drive.sensors.map((s) => s.id)])).toEqual([
      ['Disk A', ['a-temp', 'a-read']],
      ['Unknown Drive', ['x-temp', 'x-read']],
      ['Disk B', ['b-temp']],
    ]);
  });
});

describe('driveRecord', () => {
  const sensors = [
    storage('d-read-rate', 'load'),
    storage('d-temp', 'temperature'),
    storage('d-read', 'throughput'),
    storage('d-write', 'throughput'),
    storage('d-written', 'data'),
    storage('d-health', 'load'),
    storage('d-spare', 'load'),
  ];
  const drive = { name: 'Disk A', sensors };

  it('picks each figure by type and id fragment', () => {
    const values = {
      'd-read-rate': 7,
      'd-temp': 41,
      'd-read': 262_144_000,
      'd-write': 10,
      'd-written': 1234,
      'd-health': 79.6,
      'd-spare': 55,
    };
    const latest = new Map(Object.entries(values).map(([id, value]) => [id, reading(id, value)]));
    expect(driveRecord(drive, latest, new Map())).toMatchObject({
      temp: 41,
      readSpeed: 262_144_000,
      writeSpeed: 10,
      written: 1234,
      health: 79.6,
      spare: 55,
      throughputData: [],
    });
  });

  it('has no figure for a sensor the drive lacks; one that exists but has not reported reads its default', () => {
    const onlyTemperature = driveRecord({ name: 'Bare', sensors: [storage('t', 'temperature')] }, new Map(), new Map());
    expect(onlyTemperature).toMatchObject({
      temp: 0,
      readSpeed: null,
      writeSpeed: null,
      written: null,
      health: null,
      spare: null,
    });
    expect(driveRecord(drive, new Map(), new Map())).toMatchObject({
      temp: 0,
      readSpeed: 0,
      written: 0,
      health: 100,
      spare: 100,
    });
  });

  it('plots read and write in MB/s over their shared timestamps, 0 where a side has no value', () => {
    const history = new Map([
      ['d-read', [reading('d-read', 262_144_000, 1), reading('d-read', MB, 3), reading('d-read', 2 * MB, 3)]],
      ['d-write', [reading('d-write', 4 * MB, 2), reading('d-write', 8 * MB, 3), reading('d-write', 16 * MB, 3)]],
    ]);
    expect(driveRecord(drive, new Map(), history).throughputData).toEqual([
      { time: 1, read: 250, write: 0 },
      { time: 2, read: 0, write: 4 },
      // Of two reads at one time the later counts, of two writes the first.
      { time: 3, read: 2, write: 8 },
    ]);
  });

  it('keeps the newest 60 timestamps and plots write at 0 without a write sensor', () => {
    const reads = Array.from({ length: 65 }, (_, i) => reading('r-read', MB, i));
    const record = driveRecord(
      { name: 'R', sensors: [storage('r-read', 'throughput')] },
      new Map(),
      new Map([['r-read', reads]]),
    );
    expect(record.throughputData).toHaveLength(60);
    expect(record.throughputData[0]?.time).toBe(5);
    expect(record.throughputData.every((point) => point.write === 0 && point.read === 1)).toBe(true);
  });
});
