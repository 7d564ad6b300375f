import { describe, expect, it } from 'vitest';
import { reading, sensor } from '../../../state/tests/fixtures';
import { coolingSets, fanColor, fanGaugeMax, rpmPoints } from '../cooling/coolingSets';

describe('coolingSets', () => {
  it('takes fans of any category, "cooling" ids and fan or pump names in any case', () => {
    const sensors = [
      sensor('gpu-fan-rpm', 'fan', { category: 'GPU' }),
      sensor('cpu-core-0', 'temperature'),
      sensor('cooling-control-cpu', 'load', { category: 'Motherboard' }),
      sensor('mb/t/1', 'temperature', { name: 'Water PUMP Inlet' }),
      sensor('mb/l/2', 'load', { name: 'Chassis Fan Duty' }),
      sensor('mb/v/3', 'voltage', { name: 'VIN3' }),
    ];
    const sets = coolingSets(sensors);
    expect(sets.coolingSensors.map((s) => s.id)).toEqual(['gpu-fan-rpm', 'cooling-control-cpu', 'mb/t/1', 'mb/l/2']);
    expect(sets.fans.map((s) => s.id)).toEqual(['gpu-fan-rpm']);
    expect(sets.controllers.map((s) => s.id)).toEqual(['cooling-control-cpu', 'mb/l/2']);
  });

  it.each([
    ['cooling-pump', 4000, '#ff3366'],
    ['cooling-fan-cpu', 2200, 'var(--accent-primary)'],
    ['cpu-pump', 4000, 'var(--accent-primary)'],
    ['gpu-fan-rpm', 3000, 'var(--accent-warning)'],
    ['cooling-fan-sys1', 1500, 'var(--accent-safe)'],
  ])('fan %s reads full at %i and is drawn in %s', (id, max, color) => {
    expect(fanGaugeMax(id)).toBe(max);
    expect(fanColor(id)).toBe(color);
  });
});

describe('rpmPoints', () => {
  it('holds each fan value at exactly its timestamps, the first of two, and leaves the rest absent', () => {
    const fans = [sensor('a', 'fan'), sensor('b', 'fan')];
    const history = new Map([
      ['a', [reading('a', 1000, 1), reading('a', 1100, 2), reading('a', 1200, 2)]],
      ['b', [reading('b', 900, 2), reading('b', null, 3)]],
    ]);
    expect(rpmPoints(fans, history)).toEqual([{ time: 1, a: 1000 }, { time: 2, a: 1100, b: 900 }, { time: 3 }]);
  });

  it('keeps the newest 60 timestamps of all fans together', () => {
    const fans = [sensor('a', 'fan'), sensor('b', 'fan')];
    const history = new Map([
      ['a', Array.from({ length: 40 }, (_, i) => reading('a', 1, 2 * i))],
      ['b', Array.from({ length: 40 }, (_, i) => reading('b', 2, 2 * i + 1))],
    ]);
    const points = rpmPoints(fans, history);
    expect(points.map((point) => point.time)).toEqual(Array.from({ length: 60 }, (_, i) => 20 + i));
  });
});
