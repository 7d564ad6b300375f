import { describe, expect, it } from 'vitest';
import { DemoSimulator, idPhase } from '../demoSimulator';
import type { SensorReading } from '../records';

/** A simulator on a hand-driven clock, polled `count` times `stepMs` apart. */
function run(count: number, stepMs = 2000, random: () => number = Math.random) {
  let clock = 1_700_000_000_000;
  const simulator = new DemoSimulator({ now: () => clock, random });
  const polls: SensorReading[][] = [];
  for (let i = 0; i < count; i++) {
    polls.push(simulator.pollReadings());
    clock += stepMs;
  }
  const valuesOf = (id: string) => polls.map((poll) => poll.find((r) => r.sensorId === id)?.temperature as number);
  return { simulator, polls, valuesOf, advance: (ms: number) => (clock += ms) };
}

describe('idPhase', () => {
  it('is 0 for the empty id, stable per id and within [0, 1]', () => {
    expect(idPhase('')).toBe(0);
    expect(idPhase('cpu-core-0')).toBe(idPhase('cpu-core-0'));
    expect(idPhase('cpu-core-0')).not.toBe(idPhase('cpu-core-1'));
    // "a" is 97; "ab" is 97 * 31 + 98
    expect(idPhase('a')).toBe(97 / 2147483647);
    expect(idPhase('ab')).toBe(3105 / 2147483647);
    for (const id of ['storage-nvme-written', 'cooling-control-pump', 'x'.repeat(200)]) {
      expect(idPhase(id)).toBeGreaterThanOrEqual(0);
      expect(idPhase(id)).toBeLessThanOrEqual(1);
    }
  });
});

describe('DemoSimulator', () => {
  it('lists 42 active sensors and returns one reading each, in list order, with one timestamp', () => {
    const { simulator, polls } = run(1);
    const sensors = simulator.discoverSensors();
    expect(sensors).toHaveLength(42);
    expect(sensors.every((s) => s.status === 'active' && s.source === 'libreHardwareMonitor')).toBe(true);
    expect(polls[0]?.map((r) => r.sensorId)).toEqual(sensors.map((s) => s.id));
    expect(new Set(polls[0]?.map((r) => r.timestamp)).size).toBe(1);
    expect(polls[0]?.[0]).toMatchObject({ confidence: 'high', source: 'libreHardwareMonitor' });
    // a copy: changing it does not change the simulator
    (sensors[0] as { name: string }).name = 'changed';
    expect(simulator.discoverSensors()[0]?.name).toBe('CPU Core #0');
  });

  it.each([
    ['cpu-core-0', 45, 100],
    ['gpu-temp-core', 55, 110],
    ['storage-ssd-temp', 30, 70],
    ['cpu-clock-2', 3200, 5200],
    ['gpu-clock-memory', 6000, 8000],
    ['gpu-clock-core', 1400, 2200],
    ['cpu-power-package', 15, 125],
    ['gpu-power', 30, 320],
    ['cpu-voltage-vcore', 0.8, 1.6],
    ['cooling-fan-cpu', 800, 2200],
    ['cooling-pump', 2000, 4000],
    ['gpu-fan-rpm', 0, 3000],
    ['cooling-fan-sys1', 600, 1500],
    ['cooling-fan-sys2', 600, 1500],
    ['cooling-control-cpu', 0, 100],
    ['cpu-load-total', 0, 100],
    ['storage-ssd-read', 0, 520 * 1024 * 1024],
  ])('%s stays within %d..%d', (id, lo, hi) => {
    const values = run(400).valuesOf(id);
    expect(Math.min(...values)).toBeGreaterThanOrEqual(lo);
    expect(Math.max(...values)).toBeLessThanOrEqual(hi);
  });

  it('draws the GPU fan without noise', () => {
    // Same clock, different random draws: the GPU fan must not move.
    const a = run(3, 2000, () => 0.01).valuesOf('gpu-fan-rpm');
    const b = run(3, 2000, () => 0.99).valuesOf('gpu-fan-rpm');
    expect(a).toEqual(b);
  });

  it('rounds voltages to 3 decimals and everything else to 1', () => {
    for (const reading of run(20).polls.flat()) {
      const decimals = reading.sensorId === 'cpu-voltage-vcore' ? 3 : 1;
      const scaled = (reading.temperature as number) * 10 ** decimals;
      expect(Math.abs(scaled - Math.round(scaled))).toBeLessThan(1e-6);
    }
  });

  it('counts health down by one per 1000 s, never below 1, and keeps spare at 100', () => {
    const { simulator, advance } = run(0);
    const health = () => simulator.pollReadings().find((r) => r.sensorId === 'storage-ssd-health')?.temperature;
    const spare = () => simulator.pollReadings().find((r) => r.sensorId === 'storage-nvme-spare')?.temperature;
    expect(health()).toBe(98);
    advance(999_000);
    expect(health()).toBe(98);
    advance(1_000);
    expect(health()).toBe(97);
    advance(1_000_000_000);
    expect(health()).toBe(1);
    expect(spare()).toBe(100);
  });

  it('grows each data total by 0.01 to 0.1 per poll', () => {
    const values = run(50).valuesOf('storage-nvme-written');
    expect(values[0]).toBeGreaterThanOrEqual(5000);
    expect(values[0]).toBeLessThanOrEqual(20000.2);
    for (let i = 1; i < values.length; i++) {
      const step = (values[i] as number) - (values[i - 1] as number);
      // each value is rounded to 1 decimal, so a step can show as 0 or up to 0.2
      expect(step).toBeGreaterThanOrEqual(-1e-9);
      expect(step).toBeLessThanOrEqual(0.2 + 1e-9);
    }
    expect((values.at(-1) as number) - (values[0] as number)).toBeGreaterThan(0.4);
  });

  it('spikes a temperature by 10 to 15 degrees and lets it decay', () => {
    // random() = 0 always starts a spike: magnitude 10, decay 0.7, 10 polls; noise is -2.
    const values = run(3, 0, () => 0).valuesOf('cpu-core-0');
    const calm = run(1, 0, () => 0.99).valuesOf('cpu-core-0')[0] as number;
    // with random 0.99 there is no spike and noise is +1.96
    const base = calm - 1.96;
    expect(values[0]).toBeCloseTo(base - 2 + 10, 0);
    expect(values[1]).toBeCloseTo(base - 2 + 7, 0);
    expect(values[2]).toBeCloseTo(base - 2 + 4.9, 0);
  });

  it('reports CPU metrics for the four cores', () => {
    const { simulator } = run(0);
    const metrics = simulator.getCpuMetrics();
    expect(Object.keys(metrics.usage).sort()).toEqual([
      'cpu-core-0',
      'cpu-core-1',
      'cpu-core-2',
      'cpu-core-3',
      'cpu-total',
    ]);
    expect(Object.keys(metrics.clockSpeeds)).toHaveLength(4);
    const cores = ['cpu-core-0', 'cpu-core-1', 'cpu-core-2', 'cpu-core-3'].map((k) => metrics.usage[k] as number);
    // The mean of the rounded cores, itself rounded to one decimal with halves going up.
    const mean = cores.reduce((a, b) => a + b) / 4;
    expect(metrics.usage['cpu-total']).toBe(Math.round(mean * 10) / 10);
    for (const clock of Object.values(metrics.clockSpeeds)) {
      expect(Number.isInteger(clock)).toBe(true);
      expect(clock).toBeGreaterThanOrEqual(3200);
      expect(clock).toBeLessThanOrEqual(5200);
    }
    for (const u of cores) expect(u).toBeGreaterThanOrEqual(5);
    expect(metrics.packagePower).toBeGreaterThanOrEqual(15);
    expect(metrics.powerAvailable).toBe(true);
  });

  it('reset restarts the clock and clears running totals', () => {
    const { simulator, advance } = run(30);
    const total = () =>
      simulator.pollReadings().find((r) => r.sensorId === 'storage-ssd-written')?.temperature as number;
    const before = total();
    advance(5_000_000);
    simulator.reset();
    expect(simulator.getElapsedSeconds()).toBe(0);
    expect(total()).toBeLessThan(before);
  });
});
