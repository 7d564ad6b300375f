import { describe, expect, it } from 'vitest';
import { figuresBetween, fitsAxes, rangeColumns } from '../charts/rangeSeries';
import { sensor } from './pageFixtures';

describe('rangeSeries', () => {
  const cpu = sensor('cpu', 'temperature');
  const gpu = sensor('gpu', 'temperature');
  const fan = sensor('fan', 'fan');
  const load = sensor('load', 'load');
  const sensors = new Map([cpu, gpu, fan, load].map((s) => [s.id, s]));

  it('keeps to two units: a third kind of sensor does not fit', () => {
    expect(fitsAxes([cpu, fan], gpu)).toBe(true);
    expect(fitsAxes([cpu, fan], load)).toBe(false);
    expect(fitsAxes([], load)).toBe(true);
  });

  it('aligns series on the union of their times, temperatures in the unit shown', () => {
    const columns = rangeColumns(
      ['cpu', 'fan'],
      {
        cpu: [
          [60_000, 10, 20, 30],
          [180_000, 0, 0, 100],
        ],
        fan: [[120_000, 900, 1000, 1100]],
      },
      sensors,
      'F',
    );
    expect(columns.times).toEqual([60, 120, 180]);
    expect(columns.series[0]).toEqual({ id: 'cpu', min: [50, null, 32], mean: [68, null, 32], max: [86, null, 212] });
    expect(columns.series[1]?.mean).toEqual([null, 1000, null]);
    // The figures cover the buckets' extremes inside the shown times only.
    expect(figuresBetween(columns, 0, 0, 200)).toEqual({ min: 32, max: 212, mean: 50 });
    expect(figuresBetween(columns, 0, 0, 100)).toEqual({ min: 50, max: 86, mean: 68 });
    expect(figuresBetween(columns, 1, 0, 100)).toBeNull();
  });
});
