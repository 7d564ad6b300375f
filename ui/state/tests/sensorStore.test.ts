import { describe, expect, it, vi } from 'vitest';
import { createAlertStore } from '../alertStore';
import { createSensorStore, HISTORY_LIMIT } from '../sensorStore';
import { createSettingsStore } from '../settingsStore';
import { memoryStorage, reading, sensor } from './fixtures';

function stores() {
  const settings = createSettingsStore(() => memoryStorage());
  const alerts = createAlertStore();
  const sensors = createSensorStore(settings, alerts);
  return { settings, alerts, sensors, state: () => sensors.getState() };
}

describe('addReadings', () => {
  it('caps each history at 900 with the newest last', () => {
    const { sensors, state } = stores();
    for (let i = 0; i < HISTORY_LIMIT + 1; i++) sensors.getState().addReadings([reading('a', i, i)]);
    const list = state().history.get('a') ?? [];
    expect(list).toHaveLength(900);
    expect(list[0]?.temperature).toBe(1);
    expect(list[899]?.temperature).toBe(900);
    expect(state().latestReadings.get('a')).toBe(list[899]);
  });

  it('appends both readings of one sensor in a batch and keeps the later as latest', () => {
    const { sensors, state } = stores();
    sensors.getState().addReadings([reading('a', 1)]);
    sensors.getState().addReadings([reading('a', 2), reading('b', 5), reading('a', 3)]);
    expect(
      state()
        .history.get('a')
        ?.map((r) => r.temperature),
    ).toEqual([1, 2, 3]);
    expect(state().latestReadings.get('a')?.temperature).toBe(3);
  });

  it('trims a full history correctly when one batch holds several readings of a sensor', () => {
    const { sensors, state } = stores();
    sensors.getState().addReadings(Array.from({ length: HISTORY_LIMIT }, (_, i) => reading('a', i)));
    sensors.getState().addReadings([reading('a', 1000), reading('a', 1001)]);
    const list = state().history.get('a') ?? [];
    expect(list).toHaveLength(900);
    expect(list[0]?.temperature).toBe(2);
    expect(list.at(-1)?.temperature).toBe(1001);
  });

  it('publishes new maps but shares the lists of untouched sensors', () => {
    const { sensors, state } = stores();
    sensors.getState().addReadings([reading('a', 1), reading('b', 1)]);
    const before = state();
    const oldA = before.history.get('a');
    sensors.getState().addReadings([reading('b', 2)]);
    const after = state();
    expect(after.history).not.toBe(before.history);
    expect(after.latestReadings).not.toBe(before.latestReadings);
    expect(after.history.get('a')).toBe(oldA);
    expect(after.latestReadings.get('a')).toBe(before.latestReadings.get('a'));
    expect(after.history.get('b')).not.toBe(before.history.get('b'));
    // the earlier snapshot was not changed in place
    expect(before.history.get('b')).toHaveLength(1);
  });

  it('an empty batch still publishes, clears loading and evaluates alerts', () => {
    const { sensors, alerts, state } = stores();
    const evaluate = vi.spyOn(alerts.getState(), 'evaluateReadings');
    const before = state();
    sensors.getState().addReadings([]);
    expect(state().history).not.toBe(before.history);
    expect(state().isLoading).toBe(false);
    expect(evaluate).toHaveBeenCalledOnce();
  });

  it('evaluates alerts over the whole latest map with the thresholds of that moment', () => {
    const { sensors, settings, alerts } = stores();
    sensors.getState().setSensors([sensor('a'), sensor('b')]);
    sensors.getState().addReadings([reading('a', 60)]);
    settings.getState().updateDefaultThresholds({ warning: 50, critical: 80 });
    sensors.getState().addReadings([reading('b', 10), reading('ghost', 200)]);
    expect(alerts.getState().activeAlerts).toMatchObject([{ sensorId: 'a', level: 'warning', threshold: 50 }]);
    expect(sensors.getState().history.get('ghost')).toHaveLength(1);
  });

  it('tells sensor observers before the alert store publishes', () => {
    const { sensors, alerts } = stores();
    sensors.getState().setSensors([sensor('a')]);
    const order: string[] = [];
    sensors.subscribe(() => order.push('sensors'));
    alerts.subscribe(() => order.push('alerts'));
    sensors.getState().addReadings([reading('a', 95)]);
    expect(order).toEqual(['sensors', 'alerts']);
  });
});

describe('setters', () => {
  it('setSensors leaves dropped sensors’ data and the metrics setters accept null', () => {
    const { sensors, state } = stores();
    sensors.getState().setSensors([sensor('a'), sensor('b')]);
    sensors.getState().addReadings([reading('b', 40)]);
    sensors.getState().setSensors([sensor('a')]);
    expect(state().history.get('b')).toHaveLength(1);
    sensors.getState().setCpuMetrics({ clockSpeeds: {}, usage: {}, packagePower: 0, powerAvailable: false });
    sensors.getState().setCpuMetrics(null);
    sensors.getState().setDiagnostics(null);
    expect(state()).toMatchObject({ cpuMetrics: null, diagnostics: null });
  });
});
