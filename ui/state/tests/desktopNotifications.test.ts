import { afterEach, describe, expect, it, vi } from 'vitest';
import { createAlertStore } from '../alertStore';
import {
  notificationText,
  startDesktopNotifications,
  type NotificationPermissionState,
  type NotificationSink,
} from '../desktopNotifications';
import { createSettingsStore } from '../settingsStore';
import { memoryStorage, reading, sensor } from './fixtures';

const DEFAULTS = { warning: 75, critical: 90 };
const format = (celsius: number) => `${celsius.toFixed(1)}°C`;

/** The alert engine and the settings as the application has them, a fake notification
 * service, and a clock that moves ten seconds per batch. */
function harness({ permission = 'granted', demo = false, enabled = true } = {}) {
  let clock = 1_700_000_000_000;
  const alerts = createAlertStore(() => clock);
  const settings = createSettingsStore(() => memoryStorage());
  settings.getState().updateNotifications({ enabled });
  const sink = {
    state: permission as NotificationPermissionState,
    permission: () => sink.state,
    requestPermission: vi.fn(async (): Promise<NotificationPermissionState> => (sink.state = 'granted')),
    show: vi.fn<NotificationSink['show']>(),
  };
  const sensors = [sensor('a'), sensor('b')];
  const batch = (values: Record<string, number>) => {
    clock += 10_000;
    const latest = new Map(Object.entries(values).map(([id, value]) => [id, reading(id, value)]));
    alerts.getState().evaluateReadings(sensors, latest, {}, DEFAULTS);
  };
  const stop = startDesktopNotifications({
    alerts,
    settings,
    sink,
    formatTemperature: format,
    usesDemoData: () => demo,
  });
  const shown = () => sink.show.mock.calls.map(([title]) => title);
  return { alerts, settings, sink, batch, stop, shown };
}

afterEach(() => vi.restoreAllMocks());

describe('desktop notifications', () => {
  it('show each alert event with the sensor, the level, the value and the limit', () => {
    const { batch, sink } = harness();
    batch({ a: 80 });
    expect(sink.show).toHaveBeenCalledExactlyOnceWith(
      'Sensor a: warning temperature',
      '80.0°C reached the warning limit of 75.0°C',
      'calidra-alert-a',
    );
    const critical = {
      sensorId: 'a',
      sensorName: 'CPU',
      level: 'critical' as const,
      temperature: 91.5,
      threshold: 90,
      timestamp: 0,
    };
    expect(notificationText(critical, format)).toEqual({
      title: 'CPU: critical temperature',
      body: '91.5°C reached the critical limit of 90.0°C',
    });
  });

  it('keep each sensor quiet for its cooldown, except from warning to critical', () => {
    const { batch, shown } = harness();
    batch({ a: 80, b: 60 });
    batch({ a: 60 }); // withdrawn: nothing to tell
    batch({ a: 81 }); // raised again 20 s after the first: within the cooldown
    batch({ a: 95, b: 85 }); // worse for a; b's first
    batch({ a: 80 }); // back to warning: quiet
    expect(shown()).toEqual([
      'Sensor a: warning temperature',
      'Sensor a: critical temperature',
      'Sensor b: warning temperature',
    ]);
  });

  it('follow the events in the order they happened when several share a batch', () => {
    const { batch, shown } = harness();
    batch({ a: 95, b: 80 });
    expect(shown()).toEqual(['Sensor a: critical temperature', 'Sensor b: warning temperature']);
  });

  it('stay silent when turned off, without permission, after clearing the log or once stopped', () => {
    const off = harness({ enabled: false });
    off.batch({ a: 95 });
    expect(off.sink.show).not.toHaveBeenCalled();

    const denied = harness({ permission: 'denied' });
    denied.batch({ a: 95 });
    expect(denied.sink.show).not.toHaveBeenCalled();

    const { alerts, batch, stop, sink } = harness();
    batch({ a: 80 });
    alerts.getState().clearHistory();
    alerts.getState().dismissAlert('a');
    stop();
    batch({ b: 95 });
    expect(sink.show).toHaveBeenCalledTimes(1);
  });

  it('with demo data, wait until the user turns them on in this session', () => {
    const { batch, settings, shown } = harness({ demo: true });
    batch({ a: 80 });
    expect(shown()).toEqual([]);
    settings.getState().updateNotifications({ enabled: false });
    settings.getState().updateNotifications({ enabled: true });
    batch({ b: 80 });
    expect(shown()).toEqual(['Sensor b: warning temperature']);
  });

  it('ask for permission at start when on, and whenever the user turns them on', () => {
    expect(harness({ permission: 'default' }).sink.requestPermission).toHaveBeenCalledTimes(1);
    expect(harness({ permission: 'default', enabled: false }).sink.requestPermission).not.toHaveBeenCalled();
    expect(harness({ permission: 'granted' }).sink.requestPermission).not.toHaveBeenCalled();

    const demo = harness({ permission: 'default', demo: true });
    expect(demo.sink.requestPermission).not.toHaveBeenCalled();
    demo.settings.getState().updateNotifications({ enabled: false });
    demo.settings.getState().updateNotifications({ cooldownSeconds: 90 });
    expect(demo.sink.requestPermission).not.toHaveBeenCalled();
    demo.settings.getState().updateNotifications({ enabled: true });
    expect(demo.sink.requestPermission).toHaveBeenCalledTimes(1);
  });
});

describe('notification text', () => {
  const rpm = (value: number) => `${value} RPM`;
  it.each([
    [
      { sensorType: 'fan' as const, direction: 'below' as const, temperature: 0, threshold: 200 },
      'CPU Fan: critical low fan speed',
      '0 RPM fell to the critical low limit of 200 RPM',
    ],
    [
      { sensorType: 'fan' as const, direction: 'above' as const, temperature: 5200, threshold: 5000 },
      'CPU Fan: critical fan speed',
      '5200 RPM reached the critical limit of 5000 RPM',
    ],
  ])('%o', (fields, title, body) => {
    const record = { sensorId: 'f', sensorName: 'CPU Fan', level: 'critical' as const, timestamp: 0, ...fields };
    expect(notificationText(record, format, rpm)).toEqual({ title, body });
  });
});
