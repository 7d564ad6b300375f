import { describe, expect, it } from 'vitest';
import type { AlertRuleSettings } from '../alertRules';
import { createAlertStore } from '../alertStore';
import type { Confidence, SensorInfo } from '../records';
import { reading, sensor } from './fixtures';

const DEFAULTS = { warning: 75, critical: 90 };
const FAN_STOPPED = { below: { warning: 600, critical: 200 } };

/** The engine with rules, fed one value per second of a clock that starts at 1 s. */
function engine(sensors: SensorInfo[], rules: Partial<AlertRuleSettings> = {}) {
  let clock = 0;
  const store = createAlertStore(() => clock);
  const settings: AlertRuleSettings = { alertRules: {}, alertHoldSeconds: 0, alertHysteresis: 0, ...rules };
  const batch = (values: Record<string, number | null>, confidence: Confidence = 'high') => {
    clock += 1000;
    const latest = new Map(Object.entries(values).map(([id, v]) => [id, { ...reading(id, v), confidence }]));
    store.getState().evaluateReadings(sensors, latest, {}, DEFAULTS, settings);
  };
  const play = (id: string, values: number[]) => values.forEach((value) => batch({ [id]: value }));
  const log = () =>
    store
      .getState()
      .alertLog.map((event) => `${event.kind} ${event.level}`)
      .reverse();
  return { store, batch, play, log, active: () => store.getState().activeAlerts };
}

describe('hold time', () => {
  it.each([
    ['a 2-second excursion with a 5-second hold raises nothing', 5, [80, 80, 70, 70], []],
    [
      'an excursion that lasts the hold raises once, when the hold has passed',
      5,
      [80, 80, 80, 80, 80, 80, 70],
      ['raised warning', 'cleared warning'],
    ],
    ['a break in the excursion starts the hold again', 2, [80, 80, 70, 80, 80, 80], ['raised warning']],
    ['no hold raises at once', 0, [80], ['raised warning']],
  ])('%s', (_name, hold, values, expected) => {
    const { play, log } = engine([sensor('cpu')], { alertHoldSeconds: hold });
    play('cpu', values);
    expect(log()).toEqual(expected);
  });

  it('holds a worse level as well, and a rule of its own overrides the default', () => {
    const { play, log, active } = engine([sensor('cpu')], {
      alertHoldSeconds: 60,
      alertRules: { cpu: { holdSeconds: 2 } },
    });
    play('cpu', [80, 80, 80, 95, 95]);
    expect(log()).toEqual(['raised warning']);
    play('cpu', [95]);
    expect(log()).toEqual(['raised warning', 'escalated critical']);
    expect(active()).toMatchObject([{ level: 'critical', temperature: 95, threshold: 90, timestamp: 6000 }]);
  });

  it('a sensor no longer watched starts its hold afresh when it is watched again', () => {
    const { store, play, log } = engine([sensor('cpu')], { alertHoldSeconds: 5 });
    play('cpu', [80, 80, 80, 80]);
    store.getState().withdrawAlerts(['cpu']);
    play('cpu', [80, 80]);
    expect(log()).toEqual([]);
    play('cpu', [80, 80, 80, 80]);
    expect(log()).toEqual(['raised warning']);
  });
});

describe('hysteresis', () => {
  const oscillating = [76, 74, 76, 74, 76, 74, 76, 74];

  it('a sensor oscillating ±1 °C around a limit with H = 2 writes one raise and one clear', () => {
    const { play, log, store } = engine([sensor('cpu')], { alertHysteresis: 2 });
    play('cpu', [...oscillating, 72.9]);
    expect(log()).toEqual(['raised warning', 'cleared warning']);
    expect(store.getState().alertLog[0]).toMatchObject({ value: 72.9, limit: 75, durationMs: 8000, peak: 76 });
  });

  it('without hysteresis the same oscillation logs every crossing, as before', () => {
    const { play, log } = engine([sensor('cpu')]);
    play('cpu', oscillating);
    expect(log()).toHaveLength(8);
  });

  it('steps between levels: down only past the limit by H, up at once', () => {
    const { play, log, store } = engine([sensor('cpu')], { alertRules: { cpu: { hysteresis: 2 } } });
    play('cpu', [95, 89, 88.5]);
    expect(log()).toEqual(['raised critical']);
    play('cpu', [87.9, 89]);
    expect(log()).toEqual(['raised critical', 'steppedDown warning']);
    play('cpu', [90, 74, 72]);
    expect(log()).toEqual([
      'raised critical',
      'steppedDown warning',
      'escalated critical',
      'steppedDown warning',
      'cleared warning',
    ]);
    // The records of levels entered stay as they always were: one per raise or change.
    expect(store.getState().alertHistory.map((record) => record.level)).toEqual([
      'warning',
      'critical',
      'warning',
      'critical',
    ]);
    expect(store.getState().alertLog[0]).toMatchObject({ durationMs: 7000, peak: 95 });
  });
});

describe('low limits', () => {
  it('a fan dropping to 0 RPM goes warning, then critical, and clears with its lowest value', () => {
    const { play, log, active, store } = engine([sensor('fan', 'fan')], { alertRules: { fan: FAN_STOPPED } });
    play('fan', [1100, 500]);
    expect(active()).toMatchObject([{ level: 'warning', threshold: 600, direction: 'below', sensorType: 'fan' }]);
    play('fan', [0]);
    expect(active()).toMatchObject([{ level: 'critical', temperature: 0, threshold: 200, direction: 'below' }]);
    play('fan', [1200]);
    expect(log()).toEqual(['raised warning', 'escalated critical', 'cleared critical']);
    expect(store.getState().alertLog[0]).toMatchObject({ peak: 0, durationMs: 2000, limit: 200 });
  });

  it('a voltage rule watches both sides, and hysteresis counts back up from a low limit', () => {
    const rail = { above: { warning: 12.6, critical: null }, below: { warning: 11.4, critical: 11 }, hysteresis: 0.2 };
    const { play, log } = engine([sensor('v12', 'voltage')], { alertRules: { v12: rail } });
    play('v12', [12, 12.7, 12.5, 12.3, 11.3, 11.5, 11.7]);
    expect(log()).toEqual(['raised warning', 'cleared warning', 'raised warning', 'cleared warning']);
  });
});

describe('readings that never raise', () => {
  it.each([
    ['an estimated reading', { fan: 0 }, 'medium' as const],
    ['a missing value', { fan: null }, 'high' as const],
    ['a value no fan can have', { fan: -5 }, 'high' as const],
  ])('%s', (_name, values, confidence) => {
    const { batch, active, log } = engine([sensor('fan', 'fan')], { alertRules: { fan: FAN_STOPPED } });
    batch(values, confidence);
    expect(active()).toEqual([]);
    batch({ fan: 100 });
    batch(values, confidence);
    // Nor do they clear the alert in force.
    expect(log()).toEqual(['raised critical']);
  });

  it('a temperature past the plausible range raises nothing', () => {
    const { play, active } = engine([sensor('cpu')]);
    play('cpu', [255]);
    expect(active()).toEqual([]);
  });

  it('a removed rule withdraws its alert without a log line', () => {
    const sensors = [sensor('fan', 'fan')];
    const { store, play } = engine(sensors, { alertRules: { fan: FAN_STOPPED } });
    play('fan', [0]);
    store.getState().evaluateReadings(sensors, new Map([['fan', reading('fan', 0)]]), {}, DEFAULTS);
    expect(store.getState().activeAlerts).toEqual([]);
    expect(store.getState().alertLog).toHaveLength(1);
  });
});
