// Sensor cards follow the newest reading of one sensor each. A store selector per card would
// run for hundreds of cards on every update of any store field; the one subscription here
// wakes only the cards whose own reading changed.
import { useCallback, useSyncExternalStore } from 'react';
import type { SensorReading } from '../../../state/records';
import { sensorStore } from '../../../state/sensorStore';

type Listener = () => void;

const followers = new Map<string, Set<Listener>>();
let stopWatchingStore: (() => void) | undefined;

function wakeChanged(next: ReadonlyMap<string, SensorReading>, previous: ReadonlyMap<string, SensorReading>): void {
  if (next === previous) return;
  for (const [id, listeners] of followers) {
    if (next.get(id) !== previous.get(id)) for (const listener of listeners) listener();
  }
}

function follow(id: string, listener: Listener): () => void {
  stopWatchingStore ??= sensorStore.subscribe((state, previous) =>
    wakeChanged(state.latestReadings, previous.latestReadings),
  );
  let listeners = followers.get(id);
  if (!listeners) followers.set(id, (listeners = new Set()));
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) followers.delete(id);
    if (followers.size === 0) {
      stopWatchingStore?.();
      stopWatchingStore = undefined;
    }
  };
}

const followNothing = () => () => {};

/** The newest reading of sensor `id` while `live` is on; otherwise null, and no redraws. */
export function useLatestReading(id: string, live: boolean): SensorReading | null {
  const subscribe = useCallback((onChange: Listener) => (live ? follow(id, onChange) : followNothing()), [id, live]);
  const read = () => (live ? (sensorStore.getState().latestReadings.get(id) ?? null) : null);
  return useSyncExternalStore(subscribe, read);
}
