import { describe, expect, it } from 'vitest';
import { createAlertStore } from '../alertStore';
import type { SensorInfo } from '../records';
import type { ThresholdMap } from '../thresholds';
import { temperatureLevel } from '../thresholds';
import { reading, sensor } from './fixtures';

const DEFAULTS = { warning: 75, critical: 90 };

/** An alert store fed one batch at a time, with a clock that ticks once per evaluation. */
function harness(sensors: SensorInfo[] = [sensor('a')], thresholds: ThresholdMap = {}) {
  let clock = 1000;
  const store = createAlertStore(() => clock);
  const batch = (values: Record<string, number | null>) => {
    clock += 1000;
    const latest = new Map(Object.entries(values).map(([id, v]) => [id, reading(id, v)]));
    store.getState().evaluateReadings(sensors, latest, thresholds, DEFAULTS);
  };
  return { store, batch, state: () => store.getState() };
}

describe('temperatureLevel', () => {
  it.each([
    [74.9, 'normal'],
    [75, 'warning'],
    [89.9, 'warning'],
    [90, 'critical'],
    [Infinity, 'critical'],
    [NaN, 'normal'],
    [null, 'normal'],
  ])('%s -> %s', (value, level) => {
    expect(temperatureLevel(value, DEFAULTS)).toBe(level);
    // null must not compare as zero against a zero threshold
    if (value === null) expect(temperatureLevel(value, { warning: 0, critical: 1 })).toBe('normal');
  });
});

describe('evaluateReadings', () => {
  it('raises at exactly the thresholds with the limit crossed', () => {
    const { batch, state } = harness([sensor('a'), sensor('b')]);
    batch({ a: 75, b: 90 });
    expect(state().activeAlerts).toMatchObject([
      { sensorId: 'a', sensorName: 'Sensor a', level: 'warning', temperature: 75, threshold: 75, timestamp: 2000 },
      { sensorId: 'b', level: 'critical', temperature: 90, threshold: 90 },
    ]);
  });

  it('follows one excursion: same level, level change in place, back to normal', () => {
    const { batch, state } = harness([sensor('x'), sensor('a')]);
    batch({ x: 80 });
    batch({ x: 80, a: 80 });
    const afterRaise = state();
    batch({ x: 80, a: 85 });
    batch({ x: 80, a: 89.9 });
    // Nothing changed, so nothing was published.
    expect(state().activeAlerts).toBe(afterRaise.activeAlerts);
    expect(state().alertHistory).toBe(afterRaise.alertHistory);
    expect(state().activeAlerts[1]).toMatchObject({ sensorId: 'a', temperature: 80, timestamp: 3000 });
    expect(state().alertHistory).toHaveLength(2);

    batch({ x: 80, a: 92 });
    expect(state().activeAlerts.map((r) => [r.sensorId, r.level])).toEqual([
      ['x', 'warning'],
      ['a', 'critical'],
    ]);
    expect(state().activeAlerts[1]).toMatchObject({ temperature: 92, threshold: 90 });
    expect(state().alertHistory.map((r) => [r.sensorId, r.level])).toEqual([
      ['a', 'critical'],
      ['a', 'warning'],
      ['x', 'warning'],
    ]);

    batch({ x: 80, a: 70 });
    expect(state().activeAlerts.map((r) => r.sensorId)).toEqual(['x']);
    expect(state().alertHistory).toHaveLength(3);
  });

  it('keeps a dismissed sensor quiet until it has been seen at normal', () => {
    const { store, batch, state } = harness();
    batch({ a: 80 });
    store.getState().dismissAlert('a');
    store.getState().dismissAlert('a');
    expect(state().activeAlerts).toEqual([]);
    expect(state().dismissedSensorIds).toEqual(['a']);
    batch({ a: 95 });
    expect(state().activeAlerts).toEqual([]);
    expect(state().alertHistory).toHaveLength(1);
    batch({ a: 60 });
    expect(state().dismissedSensorIds).toEqual([]);
    expect(state().alertHistory).toHaveLength(1);
    batch({ a: 80 });
    expect(state().activeAlerts).toMatchObject([{ sensorId: 'a', level: 'warning' }]);
    expect(state().alertHistory).toHaveLength(2);
  });

  it('appends two sensors of one batch in sensor-list order and logs them newest first', () => {
    const { batch, state } = harness([sensor('first'), sensor('second')]);
    batch({ second: 80, first: 91 });
    expect(state().activeAlerts.map((r) => r.sensorId)).toEqual(['first', 'second']);
    expect(state().alertHistory.map((r) => r.sensorId)).toEqual(['second', 'first']);
  });

  it('keeps at most 100 history records, dropping the oldest', () => {
    const { batch, state } = harness();
    for (let i = 0; i < 101; i++) batch({ a: i % 2 === 0 ? 80 : 95 });
    expect(state().alertHistory).toHaveLength(100);
    expect(state().alertHistory[0]).toMatchObject({ level: 'warning', timestamp: 102_000 });
    expect(state().alertHistory[99]).toMatchObject({ level: 'critical', timestamp: 3000 });
  });

  it('skips non-temperature sensors, sensors without a reading and unlisted readings', () => {
    const { batch, state } = harness([sensor('fan', 'fan'), sensor('quiet')]);
    batch({ fan: 5000, unlisted: 120 });
    expect(state().activeAlerts).toEqual([]);
    expect(state().alertHistory).toEqual([]);
  });

  it('raises nothing for an estimated reading, whatever its value', () => {
    const { store, state } = harness([sensor('est'), sensor('real')]);
    const latest = new Map([
      ['est', { ...reading('est', 95), confidence: 'medium' as const }],
      ['real', reading('real', 95)],
    ]);
    store.getState().evaluateReadings([sensor('est'), sensor('real')], latest, {}, DEFAULTS);
    expect(state().activeAlerts.map((alert) => alert.sensorId)).toEqual(['real']);
    expect(state().alertHistory.map((alert) => alert.sensorId)).toEqual(['real']);
  });

  it('uses a per-sensor override for that sensor only', () => {
    const { batch, state } = harness([sensor('hot'), sensor('plain')], { hot: { warning: 40, critical: 50 } });
    batch({ hot: 45, plain: 45 });
    expect(state().activeAlerts).toMatchObject([{ sensorId: 'hot', level: 'warning', threshold: 40 }]);
  });

  it('clearHistory leaves the active alerts and dismissals alone', () => {
    const { store, batch, state } = harness([sensor('a'), sensor('b')]);
    batch({ a: 80, b: 80 });
    store.getState().dismissAlert('b');
    const { activeAlerts, dismissedSensorIds } = state();
    store.getState().clearHistory();
    expect(state().alertHistory).toEqual([]);
    expect(state().activeAlerts).toBe(activeAlerts);
    expect(state().dismissedSensorIds).toBe(dismissedSensorIds);
  });

  it('leaves alerts of sensors that left the list until dismissed', () => {
    const sensors = [sensor('a')];
    const { batch, state } = harness(sensors);
    batch({ a: 80 });
    sensors.length = 0;
    batch({ a: 20 });
    expect(state().activeAlerts).toHaveLength(1);
  });
});
