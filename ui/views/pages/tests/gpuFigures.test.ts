import { describe, expect, it } from 'vitest';
import type { SensorInfo, SensorReading } from '../../../state/records';
import { reading, sensor } from '../../../state/tests/fixtures';
import { deriveGpuFigures, pickGpuSensors } from '../gpu/gpuFigures';

const gpu = (id: string, type: SensorInfo['sensorType'], extra: Partial<SensorInfo> = {}) =>
  sensor(id, type, { category: 'GPU', hardwareName: 'Test GPU', ...extra });
const cpuTemp = (id: string) => sensor(id, 'temperature', { category: 'CPU' });

const latest = (values: Record<string, number | null>) =>
  new Map(Object.entries(values).map(([id, value]) => [id, reading(id, value)]));

const pickedIds = (sensors: SensorInfo[]) => {
  const picks = pickGpuSensors(sensors);
  return {
    temperature: picks.temperature?.id,
    isFallbackTemp: picks.isFallbackTemp,
    coreLoad: picks.coreLoad?.id,
    vramLoad: picks.vramLoad?.id,
    power: picks.power?.id,
    coreClock: picks.coreClock?.id,
    memClock: picks.memClock?.id,
  };
};

describe('pickGpuSensors', () => {
  it('prefers the id fragments over the sensor types', () => {
    const sensors = [
      gpu('gpu-temp-hotspot', 'temperature'),
      gpu('gpu-temp-core', 'temperature'),
      gpu('gpu-load-bus', 'load'),
      gpu('gpu-load-core', 'load'),
      gpu('gpu-load-vram', 'load'),
      gpu('gpu-power', 'power'),
      gpu('gpu-clock-memory', 'clock'),
      gpu('gpu-clock-core', 'clock'),
    ];
    expect(pickedIds(sensors)).toEqual({
      temperature: 'gpu-temp-core',
      isFallbackTemp: false,
      coreLoad: 'gpu-load-core',
      vramLoad: 'gpu-load-vram',
      power: 'gpu-power',
      coreClock: 'gpu-clock-core',
      memClock: 'gpu-clock-memory',
    });
  });

  it('falls back to the first of each type, the second load for memory, and no clocks', () => {
    const sensors = [
      gpu('g/clk/0', 'clock'),
      gpu('g/tmp/0', 'temperature'),
      gpu('g/ld/0', 'load'),
      gpu('g/ld/1', 'load'),
      gpu('g/pwr/0', 'power'),
    ];
    expect(pickedIds(sensors)).toEqual({
      temperature: 'g/tmp/0',
      isFallbackTemp: false,
      coreLoad: 'g/ld/0',
      vramLoad: 'g/ld/1',
      power: 'g/pwr/0',
      coreClock: undefined,
      memClock: undefined,
    });
  });

  it('takes any id with "vram" for memory load before the second load sensor', () => {
    const sensors = [gpu('g/ld/0', 'load'), gpu('g/ld/1', 'load'), gpu('gpu-vram-used', 'smallData')];
    expect(pickGpuSensors(sensors).vramLoad?.id).toBe('gpu-vram-used');
  });

  it('borrows the first CPU temperature when the GPU has none, and only then', () => {
    const sensors = [sensor('cpu-load', 'load'), cpuTemp('cpu-a'), cpuTemp('cpu-b'), gpu('gpu-load-core', 'load')];
    expect(pickedIds(sensors)).toMatchObject({ temperature: 'cpu-a', isFallbackTemp: true });
    expect(pickedIds([...sensors, gpu('gpu-t', 'temperature')])).toMatchObject({
      temperature: 'gpu-t',
      isFallbackTemp: false,
    });
    expect(pickedIds([gpu('gpu-load-core', 'load')])).toMatchObject({ temperature: undefined, isFallbackTemp: false });
  });
});

describe('deriveGpuFigures', () => {
  const sensors = [
    cpuTemp('cpu-a'),
    gpu('gpu-load-core', 'load', { name: 'GPU Core Load' }),
    gpu('gpu-power', 'power'),
  ];

  it('reads values and labels a borrowed temperature "GPU Temp (CPU Die)"', () => {
    const figures = deriveGpuFigures(
      pickGpuSensors(sensors),
      latest({ 'cpu-a': 50, 'gpu-load-core': 40 }),
      new Map(),
      'F',
    );
    expect(figures).toMatchObject({
      coreTemp: 50,
      coreLoad: 40,
      power: 0,
      vramLoad: null,
      coreClock: null,
      isFallbackTemp: true,
      tempTrendName: 'GPU Temp (CPU Die)',
      loadTrendName: 'GPU Core Load',
      hardwareName: 'Test GPU',
    });
  });

  it('shows no figure and no trend for a sensor the GPU lacks, 0 for one that has not reported', () => {
    const picks = pickGpuSensors([gpu('gpu-x', 'voltage', { hardwareName: '' }), gpu('gpu-power', 'power')]);
    const figures = deriveGpuFigures(picks, latest({ 'gpu-x': 1 }), new Map(), 'C');
    expect(figures).toMatchObject({
      hardwareName: 'GPU',
      coreTemp: null,
      coreLoad: null,
      vramLoad: null,
      power: 0,
      coreClock: null,
      memClock: null,
      tempTrend: null,
      loadTrend: null,
    });
  });

  it('trends the newest 60 entries, oldest first, the temperature converted', () => {
    const entries: SensorReading[] = Array.from({ length: 70 }, (_, i) => reading('cpu-a', i, 1000 + i));
    const loads = [reading('gpu-load-core', 10, 5), reading('gpu-load-core', null, 6), reading('gpu-load-core', 30, 7)];
    const history = new Map([
      ['cpu-a', entries],
      ['gpu-load-core', loads],
    ]);
    const figures = deriveGpuFigures(pickGpuSensors(sensors), new Map(), history, 'F');
    expect(figures.tempTrend).toHaveLength(60);
    expect(figures.tempTrend?.[0]).toEqual({ time: 1010, value: (10 * 9) / 5 + 32 });
    expect(figures.tempTrend?.at(-1)).toEqual({ time: 1069, value: (69 * 9) / 5 + 32 });
    expect(figures.loadTrend).toEqual([{ time: 5, value: 10 }, { time: 6 }, { time: 7, value: 30 }]);
  });
});
