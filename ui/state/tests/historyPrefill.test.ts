import { describe, expect, it, vi } from 'vitest';
import { alertStore } from '../alertStore';
import { HISTORY_SENSORS_PER_CALL, prefillHistory, type HistoryPoint } from '../historyPrefill';
import { createSensorStore } from '../sensorStore';
import { settingsStore } from '../settingsStore';
import { reading, sensor } from './fixtures';

describe('prefillHistory', () => {
  it('puts the recorded 15 minutes before the live readings, in calls of at most 8 sensors, once', async () => {
    const store = createSensorStore(settingsStore, alertStore);
    const sensors = Array.from({ length: 10 }, (_, i) => sensor(`s${i}`));
    store.getState().addReadings([reading('s0', 50, 5_000)]);
    const invokeCommand = vi.fn((_: string, args?: Record<string, unknown>) => {
      const ids = args?.sensorIds as string[];
      const answer: Record<string, HistoryPoint[]> = {};
      for (const id of ids)
        answer[id] = [
          [3_000, 39, 40, 41],
          [4_000, 40, 41, 42],
          [5_000, 1, 1, 1],
        ];
      return Promise.resolve(answer as never);
    });
    await prefillHistory(store, { invokeCommand }, sensors, 10_000);
    await prefillHistory(store, { invokeCommand }, sensors, 20_000);

    expect(invokeCommand).toHaveBeenCalledTimes(2);
    expect((invokeCommand.mock.calls[0]?.[1]?.sensorIds as string[]).length).toBe(HISTORY_SENSORS_PER_CALL);
    expect(invokeCommand.mock.calls[0]?.[1]).toMatchObject({ from: 0, to: 10_000, maxPoints: 900 });
    const history = store.getState().history;
    expect(history.get('s0')?.map((entry) => [entry.timestamp, entry.temperature])).toEqual([
      [3_000, 40],
      [4_000, 41],
      [5_000, 50],
    ]);
    expect(history.get('s9')?.length).toBe(3);
  });
});
