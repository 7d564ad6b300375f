import { afterEach, describe, expect, it, vi } from 'vitest';
import { createAlertStore } from '../alertStore';
import { createSensorStore } from '../sensorStore';
import { createSettingsStore, SETTINGS_STORAGE_KEY } from '../settingsStore';
import { memoryStorage, reading, sensor } from './fixtures';

afterEach(() => vi.restoreAllMocks());

const restored = (state: Record<string, unknown>) =>
  createSettingsStore(() =>
    memoryStorage({ [SETTINGS_STORAGE_KEY]: JSON.stringify({ state, version: 0 }) }),
  ).getState();

describe('sensor preferences in the settings store', () => {
  it.each([
    [
      'labels: only the malformed entries go',
      { sensorLabels: { a: '  CPU  ', b: 7, c: '', d: 'x'.repeat(65), e: 'é'.repeat(64) } },
      {
        sensorLabels: { a: 'CPU', e: 'é'.repeat(64) },
      },
    ],
    [
      'labels of the wrong kind keep the default',
      { sensorLabels: ['a'], theme: 'midnight' },
      { sensorLabels: {}, theme: 'midnight' },
    ],
    [
      'id lists lose non-text, empty and repeated ids only',
      { hiddenSensors: ['a', 3, null, '', 'a', 'b'], pinnedSensors: [{}, 'c'] },
      {
        hiddenSensors: ['a', 'b'],
        pinnedSensors: ['c'],
      },
    ],
    [
      'an id list of the wrong kind keeps the default',
      { hiddenSensors: 'a', pinnedSensors: ['p'] },
      { hiddenSensors: [], pinnedSensors: ['p'] },
    ],
    [
      'an unknown order keeps the default',
      { dashboardOrder: 'random', demoMode: true },
      { dashboardOrder: 'discovered', demoMode: true },
    ],
    ['a known order is kept', { dashboardOrder: 'hottest' }, { dashboardOrder: 'hottest' }],
  ])('restore: %s', (_name, stored, expected) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(restored(stored)).toMatchObject(expected);
  });

  it.each([
    ['keeps a trimmed label', '  Water in  ', { a: 'Water in' }, null],
    ['empty gives the reported name back', '   ', {}, null],
    ['64 characters are allowed', 'y'.repeat(64), { a: 'y'.repeat(64) }, null],
    ['65 are not, and nothing changes', 'y'.repeat(65), { a: 'Old' }, 'Sensor label must be at most 64 characters'],
  ])('renameSensor %s', (_name, label, labels, message) => {
    const storage = memoryStorage();
    const settings = createSettingsStore(() => storage);
    settings.getState().renameSensor('a', 'Old');
    const act = () => settings.getState().renameSensor('a', label);
    if (message) expect(act).toThrow(message);
    else act();
    expect(settings.getState().sensorLabels).toEqual(labels);
    expect(JSON.parse(storage.items.get(SETTINGS_STORAGE_KEY) ?? '{}').state.sensorLabels).toEqual(labels);
  });

  it('hides and pins by id, once each, and undoes either', () => {
    const settings = createSettingsStore(() => memoryStorage());
    const { setSensorHidden, setSensorPinned } = settings.getState();
    setSensorHidden('a', true);
    setSensorHidden('a', true);
    setSensorHidden('b', true);
    setSensorPinned('c', true);
    expect(settings.getState()).toMatchObject({ hiddenSensors: ['a', 'b'], pinnedSensors: ['c'] });
    setSensorHidden('a', false);
    setSensorPinned('c', false);
    expect(settings.getState()).toMatchObject({ hiddenSensors: ['b'], pinnedSensors: [] });
  });
});

describe('the sensors every page is given', () => {
  function stores() {
    const settings = createSettingsStore(() => memoryStorage());
    const alerts = createAlertStore();
    const sensors = createSensorStore(settings, alerts);
    sensors.getState().setSensors([sensor('cpu'), sensor('gpu'), sensor('fan', 'fan', { name: 'Fan #1' })]);
    return { settings, alerts, sensors };
  }

  it('carry the labels, leave out the hidden ones and follow every change of either', () => {
    const { settings, sensors } = stores();
    const untouched = sensors.getState().sensors;
    expect(untouched).toBe(sensors.getState().discoveredSensors);

    settings.getState().renameSensor('cpu', 'Processor');
    settings.getState().setSensorHidden('fan', true);
    const shown = sensors.getState().sensors;
    expect(shown.map((s) => [s.id, s.name, s.originalName])).toEqual([
      ['cpu', 'Processor', 'Sensor cpu'],
      ['gpu', 'Sensor gpu', undefined],
    ]);
    // An unlabelled sensor stays the same object, so its card is not redrawn.
    expect(shown[1]).toBe(untouched[1]);
    expect(sensors.getState().discoveredSensors).toBe(untouched);

    settings.getState().renameSensor('cpu', '');
    settings.getState().setSensorHidden('fan', false);
    expect(sensors.getState().sensors).toEqual(untouched);
  });

  it('apply to sensors delivered later, and to the names alerts are raised under', () => {
    const { settings, alerts, sensors } = stores();
    settings.getState().renameSensor('gpu', 'Graphics');
    settings.getState().setSensorHidden('cpu', true);
    sensors.getState().setSensors([sensor('cpu'), sensor('gpu')]);
    sensors.getState().addReadings([reading('cpu', 99), reading('gpu', 95)]);
    expect(alerts.getState().activeAlerts.map((a) => [a.sensorId, a.sensorName])).toEqual([['gpu', 'Graphics']]);
  });

  it('rename the active alerts of a renamed sensor, and leave the log as it was written', () => {
    const { settings, alerts, sensors } = stores();
    sensors.getState().addReadings([reading('cpu', 99), reading('gpu', 95)]);
    const gpuAlert = alerts.getState().activeAlerts[1];
    settings.getState().renameSensor('cpu', 'Processor');
    expect(alerts.getState().activeAlerts.map((a) => a.sensorName)).toEqual(['Processor', 'Sensor gpu']);
    expect(alerts.getState().activeAlerts[1]).toBe(gpuAlert);
    expect(alerts.getState().alertHistory.map((a) => a.sensorName)).toEqual(['Sensor gpu', 'Sensor cpu']);
    settings.getState().renameSensor('cpu', '');
    expect(alerts.getState().activeAlerts[0]?.sensorName).toBe('Sensor cpu');
  });

  it('withdraw the active alert of a sensor as it is hidden, without a log event', () => {
    const { settings, alerts, sensors } = stores();
    sensors.getState().addReadings([reading('cpu', 99), reading('gpu', 95)]);
    alerts.getState().dismissAlert('gpu');
    const logged = alerts.getState().alertHistory;
    settings.getState().setSensorHidden('cpu', true);
    settings.getState().setSensorHidden('gpu', true);
    expect(alerts.getState()).toMatchObject({ activeAlerts: [], dismissedSensorIds: [] });
    expect(alerts.getState().alertHistory).toBe(logged);

    settings.getState().setSensorHidden('cpu', false);
    sensors.getState().addReadings([reading('cpu', 99)]);
    expect(alerts.getState().activeAlerts.map((a) => a.sensorId)).toEqual(['cpu']);
  });
});
