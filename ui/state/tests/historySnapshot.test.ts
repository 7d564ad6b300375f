import { describe, expect, it } from 'vitest';
import { HistorySnapshot } from '../historySnapshot';
import type { SensorReading } from '../records';
import { reading } from './fixtures';

type Model = ReadonlyMap<string, readonly SensorReading[]>;

/** The plain form of appending: copy each touched list and drop its oldest entries. */
function appendToModel(model: Model, readings: readonly SensorReading[], limit: number): Model {
  const next = new Map(model);
  for (const entry of readings) next.set(entry.sensorId, [...(next.get(entry.sensorId) ?? []), entry].slice(-limit));
  return next;
}

describe('HistorySnapshot', () => {
  it('matches plain copying, whichever snapshot is appended to and however late it is read', () => {
    const limit = 5;
    const taken: { snapshot: HistorySnapshot; model: Model }[] = [
      { snapshot: HistorySnapshot.empty, model: new Map() },
    ];
    let seed = 7;
    const random = (n: number) => (seed = (seed * 16807) % 2147483647) % n;
    for (let step = 0; step < 400; step++) {
      // Mostly the newest snapshot, as the store does, sometimes an older one.
      const from = taken[random(4) === 0 ? random(taken.length) : taken.length - 1] as (typeof taken)[number];
      const batch = Array.from({ length: 1 + random(3) }, () => reading(['a', 'b', 'c'][random(3)] as string, step));
      taken.push({ snapshot: from.snapshot.append(batch, limit), model: appendToModel(from.model, batch, limit) });
    }
    for (const { snapshot, model } of taken) expect(new Map(snapshot)).toEqual(model);
  });

  it('keeps the lists of untouched sensors and of a wrapped map', () => {
    const list = [reading('a', 1)];
    const wrapped = HistorySnapshot.of(new Map([['a', list]]));
    expect(wrapped.get('a')).toBe(list);
    const next = wrapped.append([reading('b', 2)], 900);
    expect(next.get('a')).toBe(list);
    expect(
      next
        .append([reading('a', 3)], 900)
        .get('a')
        ?.map((r) => r.temperature),
    ).toEqual([1, 3]);
    expect(list).toHaveLength(1);
  });
});
