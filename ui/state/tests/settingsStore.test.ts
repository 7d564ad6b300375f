import { afterEach, describe, expect, it, vi } from 'vitest';
import { createSettingsStore, DEFAULT_SETTINGS, SETTINGS_STORAGE_KEY } from '../settingsStore';
import { memoryStorage } from './fixtures';

const fakeStorage = (text?: string) => memoryStorage(text === undefined ? {} : { [SETTINGS_STORAGE_KEY]: text });

const stored = (storage: ReturnType<typeof fakeStorage>) =>
  JSON.parse(storage.items.get(SETTINGS_STORAGE_KEY) ?? 'null');

afterEach(() => vi.restoreAllMocks());

describe('validation', () => {
  const range = 'Polling interval must be between 1 and 60 seconds';
  const finite = 'Polling interval must be a finite number';
  it.each([
    [0, range],
    [61, range],
    [Infinity, range],
    [-Infinity, range],
    [NaN, finite],
    [1, null],
    [60, null],
    [2.5, null],
  ])('updatePollingInterval(%s)', (seconds, message) => {
    const storage = fakeStorage();
    const store = createSettingsStore(() => storage);
    const act = () => store.getState().updatePollingInterval(seconds);
    if (message) {
      expect(act).toThrow(message);
      expect(store.getState().pollingInterval).toBe(2);
      expect(storage.items.size).toBe(0);
    } else {
      act();
      expect(store.getState().pollingInterval).toBe(seconds);
    }
  });

  it.each([
    [{ warning: NaN, critical: 90 }, 'Threshold values must be finite numbers'],
    [{ warning: 75, critical: Infinity }, 'Threshold values must be finite numbers'],
    [{ warning: -1, critical: 200 }, 'Warning threshold must be between 0 and 150°C'],
    [{ warning: 151, critical: 152 }, 'Warning threshold must be between 0 and 150°C'],
    [{ warning: 50, critical: 151 }, 'Critical threshold must be between 0 and 150°C'],
    [{ warning: 90, critical: 90 }, 'Warning threshold must be less than critical threshold'],
    [{ warning: 95, critical: 90 }, 'Warning threshold must be less than critical threshold'],
    [{ warning: 0, critical: 150 }, null],
  ])('thresholds %o', (pair, message) => {
    const store = createSettingsStore(() => fakeStorage());
    for (const act of [
      () => store.getState().updateDefaultThresholds(pair),
      () => store.getState().updateThreshold('cpu-core-0', pair),
    ]) {
      if (message) expect(act).toThrow(message);
      else act();
    }
    if (message) {
      expect(store.getState().defaultThresholds).toEqual({ warning: 75, critical: 90 });
      expect(store.getState().thresholds).toEqual({});
    } else {
      expect(store.getState().defaultThresholds).toEqual(pair);
      expect(store.getState().getThresholdsForSensor('cpu-core-0')).toEqual(pair);
    }
  });

  it.each([
    [{ cooldownSeconds: 59 }, 'Notification cooldown must be at least 60 seconds'],
    [{ cooldownSeconds: NaN }, 'Cooldown must be a finite number'],
    [{ cooldownSeconds: Infinity }, 'Cooldown must be a finite number'],
    [{ cooldownSeconds: 10_000 }, null],
    [{ enabled: false }, null],
  ])('updateNotifications(%o)', (changes, message) => {
    const store = createSettingsStore(() => fakeStorage());
    const act = () => store.getState().updateNotifications(changes);
    if (message) {
      expect(act).toThrow(message);
      expect(store.getState().notifications).toEqual({ enabled: true, cooldownSeconds: 60 });
    } else {
      act();
      expect(store.getState().notifications).toEqual({ ...DEFAULT_SETTINGS.notifications, ...changes });
    }
  });

  it('updateThreshold keeps the other overrides and the lookup falls back to the defaults', () => {
    const store = createSettingsStore(() => fakeStorage());
    store.getState().updateThreshold('a', { warning: 50, critical: 60 });
    const before = store.getState().thresholds;
    store.getState().updateThreshold('b', { warning: 55, critical: 65 });
    expect(store.getState().thresholds).not.toBe(before);
    expect(store.getState().thresholds).toEqual({ a: { warning: 50, critical: 60 }, b: { warning: 55, critical: 65 } });
    expect(store.getState().getThresholdsForSensor('c')).toEqual({ warning: 75, critical: 90 });
  });
});

describe('persistence', () => {
  it('writes every field in order with version 0 after every change, even an unchanged one', () => {
    const storage = fakeStorage();
    const store = createSettingsStore(() => storage);
    expect(storage.items.size).toBe(0);
    store.getState().setTheme('dark');
    const record = stored(storage);
    expect(Object.keys(record)).toEqual(['state', 'version']);
    expect(record.version).toBe(0);
    expect(Object.keys(record.state)).toEqual([
      'pollingInterval',
      'thresholds',
      'defaultThresholds',
      'notifications',
      'miniWidget',
      'temperatureUnit',
      'startWithWindows',
      'minimizeToTray',
      'theme',
      'demoMode',
      'reduceMotion',
      'sensorLabels',
      'hiddenSensors',
      'pinnedSensors',
      'dashboardOrder',
      'alertRules',
      'alertHoldSeconds',
      'alertHysteresis',
    ]);
    expect(record.state).toEqual(DEFAULT_SETTINGS);
    store.getState().setDemoMode(true);
    expect(stored(storage).state.demoMode).toBe(true);
  });

  it('stores what the unvalidated setters are given', () => {
    const storage = fakeStorage();
    const store = createSettingsStore(() => storage);
    store.getState().setTheme('neon' as never);
    store.getState().setTemperatureUnit('K' as never);
    expect(stored(storage).state).toMatchObject({ theme: 'neon', temperatureUnit: 'K' });
  });

  it.each([
    ['nothing stored', undefined, {}],
    ['unparsable text', '{"state":', {}],
    [
      'state without demoMode',
      JSON.stringify({ state: { theme: 'midnight', pollingInterval: 5 }, version: 0 }),
      {
        theme: 'midnight',
        pollingInterval: 5,
        demoMode: false,
      },
    ],
    [
      'shallow merge of nested records',
      JSON.stringify({ state: { notifications: { enabled: false } }, version: 0 }),
      {
        notifications: { enabled: false },
      },
    ],
    [
      'stored values are not validated',
      JSON.stringify({ state: { pollingInterval: 500, theme: 'neon' }, version: 0 }),
      {
        pollingInterval: 500,
        theme: 'neon',
      },
    ],
    [
      'a field of the wrong kind keeps its default',
      JSON.stringify({ state: { thresholds: 7, demoMode: true }, version: 0 }),
      {
        thresholds: {},
        demoMode: true,
      },
    ],
    ['a record that is not an object', '42', {}],
  ])('restore: %s', (_name, text, expected) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const store = createSettingsStore(() => fakeStorage(text));
    const data = Object.fromEntries(Object.entries(store.getState()).filter(([, v]) => typeof v !== 'function'));
    expect(data).toStrictEqual({ ...DEFAULT_SETTINGS, ...expected });
  });

  it.each([
    ['the system asks, nothing stored', true, undefined, true],
    ['the system does not ask, nothing stored', false, undefined, false],
    ['the system asks, the user chose motion', true, false, false],
    ['the system does not ask, the user chose less', false, true, true],
    ['a stored value of the wrong kind', true, 'yes', true],
  ])('reduceMotion: %s', (_name, systemAsks, storedChoice, expected) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const text =
      storedChoice === undefined ? undefined : JSON.stringify({ state: { reduceMotion: storedChoice }, version: 0 });
    const storage = fakeStorage(text);
    const store = createSettingsStore(
      () => storage,
      () => systemAsks,
    );
    expect(store.getState().reduceMotion).toBe(expected);
    store.getState().setReduceMotion(!expected);
    expect(stored(storage).state.reduceMotion).toBe(!expected);
  });

  it('ignores a record of another version until the next write replaces it', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const text = JSON.stringify({ state: { theme: 'cyberpunk' }, version: 1 });
    const storage = fakeStorage(text);
    const store = createSettingsStore(() => storage);
    expect(store.getState().theme).toBe('dark');
    expect(error).toHaveBeenCalledWith(
      "State loaded from storage couldn't be migrated since no migrate function was provided",
    );
    expect(storage.items.get(SETTINGS_STORAGE_KEY)).toBe(text);
    store.getState().setDemoMode(true);
    expect(stored(storage)).toMatchObject({ version: 0, state: { theme: 'dark', demoMode: true } });
  });

  it('works in memory with a warning per change when local storage is unreachable', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const store = createSettingsStore(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    store.getState().setTheme('midnight');
    store.getState().updatePollingInterval(4);
    expect(store.getState()).toMatchObject({ theme: 'midnight', pollingInterval: 4 });
    expect(warn).toHaveBeenCalledTimes(2);
    expect(warn.mock.calls[0]?.[0]).toMatch(
      /Unable to update item 'calidra-settings'.*storage is currently unavailable/,
    );
  });
});

describe('alert rules', () => {
  it("an older record keeps every value, its thresholds becoming the temperatures' high limits", () => {
    const older = {
      pollingInterval: 5,
      thresholds: { cpu: { warning: 60, critical: 80 } },
      defaultThresholds: { warning: 70, critical: 85 },
    };
    const store = createSettingsStore(() => fakeStorage(JSON.stringify({ state: older, version: 0 })));
    expect(store.getState()).toMatchObject({ ...older, alertRules: {}, alertHoldSeconds: 0, alertHysteresis: 0 });
  });

  it('drops a malformed stored rule and keeps the other rules and fields', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const fan = { below: { warning: 600, critical: 200 }, holdSeconds: 5 };
    const state = {
      theme: 'midnight',
      alertHysteresis: 2,
      alertRules: {
        fan,
        broken: { below: { warning: 'low', critical: null } },
        crossed: { above: { warning: 9, critical: 3 } },
        odd: 7,
      },
    };
    const store = createSettingsStore(() => fakeStorage(JSON.stringify({ state, version: 0 })));
    expect(store.getState()).toMatchObject({ theme: 'midnight', alertHysteresis: 2, alertRules: { fan } });
    expect(Object.keys(store.getState().alertRules)).toEqual(['fan']);
  });

  it.each([
    [{ below: { warning: 600, critical: 200 } }, undefined, null],
    [{ above: { warning: null, critical: 13 }, below: { warning: null, critical: 11 } }, undefined, null],
    [
      { below: { warning: 200, critical: 600 } },
      undefined,
      'The low warning limit must be greater than the low critical limit',
    ],
    [
      { above: { warning: 13, critical: 12 } },
      undefined,
      'The high warning limit must be less than the high critical limit',
    ],
    [
      { above: { warning: 12, critical: null }, below: { warning: 12.5, critical: null } },
      undefined,
      'Low limits must be less than high limits',
    ],
    [
      { below: { warning: 80, critical: null } },
      { warning: 75, critical: 90 },
      'Low limits must be less than high limits',
    ],
    [
      { below: { warning: 5, critical: null } },
      { warning: 95, critical: 90 },
      'Warning threshold must be less than critical threshold',
    ],
    [{ below: { warning: Infinity, critical: null } }, undefined, 'Limit values must be finite numbers'],
    [{ holdSeconds: -1 }, undefined, 'Hold time must be between 0 and 3600 seconds'],
    [{ hysteresis: NaN }, undefined, 'Hysteresis must be a number of at least 0'],
  ])('updateAlertRule(%o, pair %o)', (rule, pair, message) => {
    const store = createSettingsStore(() => fakeStorage());
    const act = () => store.getState().updateAlertRule('s', rule, pair);
    if (message) {
      expect(act).toThrow(message);
      expect(store.getState()).toMatchObject({ alertRules: {}, thresholds: {} });
    } else {
      act();
      expect(store.getState().alertRules).toEqual({ s: rule });
    }
  });

  it('removing a rule puts the sensor back on the defaults, temperature pair included', () => {
    const store = createSettingsStore(() => fakeStorage());
    store.getState().updateAlertRule('cpu', { below: { warning: 5, critical: null } }, { warning: 60, critical: 80 });
    store.getState().updateAlertRule('fan', { below: { warning: 600, critical: 200 } });
    expect(store.getState().thresholds).toEqual({ cpu: { warning: 60, critical: 80 } });
    store.getState().removeAlertRule('cpu');
    expect(store.getState()).toMatchObject({
      thresholds: {},
      alertRules: { fan: { below: { warning: 600, critical: 200 } } },
    });
    expect(() => store.getState().updateAlertDefaults({ alertHoldSeconds: 4000 })).toThrow(
      'Hold time must be between 0 and 3600 seconds',
    );
    store.getState().updateAlertDefaults({ alertHoldSeconds: 5, alertHysteresis: 1.5 });
    expect(store.getState()).toMatchObject({ alertHoldSeconds: 5, alertHysteresis: 1.5 });
  });
});
