import { describe, expect, it } from 'vitest';
import type { AlertRecord } from '../alertStore';
import { shouldNotify, type LastNotification } from '../notificationRule';

const T0 = 1_700_000_000_000;

const record = (sensorId: string, level: AlertRecord['level'], secondsAfterT0: number): AlertRecord => ({
  sensorId,
  sensorName: `Sensor ${sensorId}`,
  level,
  temperature: level === 'critical' ? 95 : 80,
  threshold: level === 'critical' ? 90 : 75,
  timestamp: T0 + secondsAfterT0 * 1000,
});

// Sensor "a" last notified a warning at T0, sensor "c" a critical one at T0.
const log = new Map<string, LastNotification>([
  ['a', { at: T0, level: 'warning' }],
  ['c', { at: T0, level: 'critical' }],
]);
const on = { enabled: true, cooldownSeconds: 60 };

describe('shouldNotify', () => {
  it.each<[string, AlertRecord, Partial<typeof on>, boolean]>([
    ['a sensor that never notified', record('b', 'warning', 1), on, true],
    ['the same sensor within its cooldown', record('a', 'warning', 59), on, false],
    ['another sensor within the first one’s cooldown', record('b', 'critical', 1), on, true],
    ['the cooldown just over', record('a', 'warning', 60), on, true],
    ['warning to critical within the cooldown', record('a', 'critical', 5), on, true],
    ['critical to warning within the cooldown', record('c', 'warning', 5), on, false],
    ['critical again within the cooldown', record('c', 'critical', 5), on, false],
    ['a longer cooldown', record('a', 'warning', 119), { enabled: true, cooldownSeconds: 120 }, false],
    ['a stored record without a cooldown keeps the default', record('a', 'warning', 59), { enabled: true }, false],
    ['after the default when the cooldown is missing', record('a', 'warning', 60), { enabled: true }, true],
    ['a clock set back', record('a', 'warning', -3600), on, true],
    ['notifications off', record('b', 'critical', 1), { enabled: false, cooldownSeconds: 60 }, false],
    ['notifications off, even warning to critical', record('a', 'critical', 5), { ...on, enabled: false }, false],
  ])('%s', (_, alert, preferences, expected) => {
    expect(shouldNotify(alert, log, preferences)).toBe(expected);
  });
});
