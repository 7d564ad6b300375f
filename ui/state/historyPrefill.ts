// The live histories start from the back end's recorded history of the last 15 minutes, so
// trends are not empty after a restart of the program or a reload of the page.
import type { BackendClient } from './liveDataSource';
import type { SensorInfo, SensorReading } from './records';
import type { SensorStore } from './sensorStore';

export const PREFILL_SPAN_MS = 15 * 60_000;
/** The most sensors `get_history` answers in one call. */
export const HISTORY_SENSORS_PER_CALL = 8;

/** One point of `get_history`: its time, then min, mean and max. */
export type HistoryPoint = [number, number | null, number | null, number | null];

const prefilled = new WeakSet<SensorStore>();

/** Asks once per store and page load; later starts of the live source skip it. */
export async function prefillHistory(
  store: SensorStore,
  client: Pick<BackendClient, 'invokeCommand'>,
  sensors: readonly SensorInfo[],
  now: number,
): Promise<void> {
  if (prefilled.has(store) || sensors.length === 0) return;
  prefilled.add(store);
  const maxPoints = store.getState().maxEntries;
  const earlier = new Map<string, SensorReading[]>();
  for (let first = 0; first < sensors.length; first += HISTORY_SENSORS_PER_CALL) {
    const group = sensors.slice(first, first + HISTORY_SENSORS_PER_CALL);
    const answer = await client.invokeCommand<Record<string, HistoryPoint[]>>('get_history', {
      sensorIds: group.map((sensor) => sensor.id),
      from: Math.max(0, now - PREFILL_SPAN_MS),
      to: now,
      maxPoints,
    });
    for (const sensor of group) {
      const points = answer[sensor.id] ?? [];
      earlier.set(
        sensor.id,
        points.map(([timestamp, , mean]) => ({
          sensorId: sensor.id,
          temperature: mean,
          timestamp,
          confidence: 'high',
          source: sensor.source,
        })),
      );
    }
  }
  store.getState().prependHistory(earlier);
}
