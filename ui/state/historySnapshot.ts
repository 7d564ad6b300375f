// Sensor histories as the store publishes them: an immutable map from sensor id to its list,
// oldest first. Copying every sensor's list to append one reading cost more than the rest of
// a batch (300 lists of 900 entries, 250 ms apart), while the pages read a handful of them.
// So entries go into an append-only buffer per sensor; a snapshot records how far each buffer
// reached and cuts a sensor's list out of it only when that list is asked for, once.
import type { SensorReading } from './records';

type History = ReadonlyMap<string, readonly SensorReading[]>;

/** One sensor's list in a snapshot: the last `limit` of the first `end` entries of `buffer`. */
interface HistoryView {
  readonly buffer: SensorReading[];
  readonly end: number;
  readonly limit: number;
  /** Cut on the first read; shared by every snapshot that holds this view. */
  list?: readonly SensorReading[];
}

export class HistorySnapshot implements History {
  private constructor(private readonly views: ReadonlyMap<string, HistoryView>) {}

  static readonly empty = new HistorySnapshot(new Map());

  /** A snapshot of any history map; its lists keep their identity. */
  static of(history: History): HistorySnapshot {
    if (history instanceof HistorySnapshot) return history;
    const views = new Map<string, HistoryView>();
    for (const [id, list] of history) views.set(id, { buffer: [...list], end: list.length, limit: list.length, list });
    return new HistorySnapshot(views);
  }

  /**
   * A new snapshot with `readings` appended in order, each list at most `limit` (>= 1) long.
   * This snapshot, and every list read from it, stays as it is; untouched sensors keep theirs.
   */
  append(readings: readonly SensorReading[], limit: number): HistorySnapshot {
    const views = new Map(this.views);
    for (const reading of readings) {
      const id = reading.sensorId;
      const previous = views.get(id);
      let buffer: SensorReading[] = [];
      if (previous) {
        // Entries past `end` belong to a later snapshot, so a buffer that grew beyond this
        // view is copied, as is a full one, whose copy keeps only what a list can still show.
        const appendable = previous.buffer.length === previous.end && previous.end < 2 * limit;
        buffer = appendable
          ? previous.buffer
          : previous.buffer.slice(Math.max(0, previous.end - Math.min(limit, previous.limit)), previous.end);
      }
      buffer.push(reading);
      views.set(id, { buffer, end: buffer.length, limit });
    }
    return new HistorySnapshot(views);
  }

  get(id: string): readonly SensorReading[] | undefined {
    const view = this.views.get(id);
    if (!view) return undefined;
    view.list ??= view.buffer.slice(Math.max(0, view.end - view.limit), view.end);
    return view.list;
  }

  has(id: string): boolean {
    return this.views.has(id);
  }

  get size(): number {
    return this.views.size;
  }

  *keys(): MapIterator<string> {
    yield* this.views.keys();
  }

  *entries(): MapIterator<[string, readonly SensorReading[]]> {
    for (const id of this.views.keys()) yield [id, this.get(id) as readonly SensorReading[]];
  }

  *values(): MapIterator<readonly SensorReading[]> {
    for (const id of this.views.keys()) yield this.get(id) as readonly SensorReading[];
  }

  [Symbol.iterator](): MapIterator<[string, readonly SensorReading[]]> {
    return this.entries();
  }

  forEach(callback: (list: readonly SensorReading[], id: string, map: History) => void, thisArg?: unknown): void {
    for (const [id, list] of this.entries()) callback.call(thisArg, list, id, this);
  }
}
