import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createAlertStore } from '../alertStore';
import { DemoSimulator } from '../demoSimulator';
import { seedDemoSensors, startBackendSource, startDemoPolling } from '../liveDataSource';
import { createSensorStore } from '../sensorStore';
import { createSettingsStore } from '../settingsStore';
import { fakeShell } from './fakeShell';
import { memoryStorage, reading, sensor } from './fixtures';

function newSensorStore() {
  return createSensorStore(
    createSettingsStore(() => memoryStorage()),
    createAlertStore(),
  );
}

let shell: ReturnType<typeof fakeShell>;

beforeEach(() => {
  vi.useFakeTimers();
  shell = fakeShell();
  window.calidraShell = shell;
});

afterEach(() => {
  delete window.calidraShell;
  vi.useRealTimers();
});

describe('backend source', () => {
  it('asks for sensors at once and every 3 s, ends loading at 10 s, then refreshes every 30 s', async () => {
    const store = newSensorStore();
    const stop = startBackendSource(store);
    await vi.advanceTimersByTimeAsync(0);
    expect(shell.sensorCalls()).toBe(1);
    await vi.advanceTimersByTimeAsync(9_000);
    expect(shell.sensorCalls()).toBe(4);
    expect(store.getState().isLoading).toBe(true);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(store.getState().isLoading).toBe(false);
    expect(store.getState().sensors).toEqual([]);

    shell.sensorsAnswer = () => Promise.resolve([sensor('a')]);
    await vi.advanceTimersByTimeAsync(2_000); // the 12 s tick discovers
    expect(shell.sensorCalls()).toBe(5);
    expect(store.getState().sensors.map((s) => s.id)).toEqual(['a']);
    await vi.advanceTimersByTimeAsync(29_999);
    expect(shell.sensorCalls()).toBe(5);
    await vi.advanceTimersByTimeAsync(1);
    expect(shell.sensorCalls()).toBe(6);

    // an empty answer after discovery leaves the list and keeps the 30 s period
    shell.sensorsAnswer = () => Promise.resolve([]);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(shell.sensorCalls()).toBe(7);
    expect(store.getState().sensors.map((s) => s.id)).toEqual(['a']);
    stop();
  });

  it('logs a failed discovery and keeps retrying', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    shell.sensorsAnswer = () => Promise.reject(new Error('boom'));
    const stop = startBackendSource(newSensorStore());
    await vi.advanceTimersByTimeAsync(3_000);
    expect(shell.sensorCalls()).toBe(2);
    expect(error).toHaveBeenCalledWith('[useSensorPolling] Failed to discover sensors:', expect.any(Error));
    stop();
  });

  it('acts on "ready" only, and an empty list after "ready" empties the sensors', async () => {
    const store = newSensorStore();
    store.getState().setSensors([sensor('old')]);
    const stop = startBackendSource(store);
    await vi.advanceTimersByTimeAsync(0);
    const calls = shell.sensorCalls();
    shell.emit('backend-status', 'initializing');
    await vi.advanceTimersByTimeAsync(0);
    expect(shell.sensorCalls()).toBe(calls);
    expect(store.getState().isLoading).toBe(true);

    shell.emit('backend-status', 'ready');
    await vi.advanceTimersByTimeAsync(0);
    expect(store.getState().sensors).toEqual([]);
    expect(store.getState().isLoading).toBe(false);
    stop();
  });

  it('ends loading without logging when get_sensors fails after "ready"', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const store = newSensorStore();
    const stop = startBackendSource(store);
    await vi.advanceTimersByTimeAsync(0);
    error.mockClear();
    shell.sensorsAnswer = () => Promise.reject(new Error('gone'));
    shell.emit('backend-status', 'ready');
    await vi.advanceTimersByTimeAsync(0);
    expect(store.getState().isLoading).toBe(false);
    expect(error).not.toHaveBeenCalled();
    stop();
  });

  it('feeds the three data events into the store', async () => {
    const store = newSensorStore();
    const stop = startBackendSource(store);
    await vi.advanceTimersByTimeAsync(0);
    const metrics = { clockSpeeds: {}, usage: {}, packagePower: 0, powerAvailable: false };
    shell.emit('sensor-readings', [reading('a', 50)]);
    shell.emit('cpu-metrics', metrics);
    shell.emit('diagnostics-update', { errorLog: 'ok' });
    expect(store.getState().latestReadings.get('a')?.temperature).toBe(50);
    expect(store.getState().cpuMetrics).toBe(metrics);
    expect(store.getState().diagnostics).toEqual({ errorLog: 'ok' });
    stop();
    expect(shell.unlistened.sort()).toEqual(['backend-status', 'cpu-metrics', 'diagnostics-update', 'sensor-readings']);
  });

  it('asks once for the diagnostics announced before it listened, unless an event comes first', async () => {
    const refused = { bridgeFailed: true };
    shell.diagnosticsAnswer = () => Promise.resolve(refused);
    const store = newSensorStore();
    const stop = startBackendSource(store);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(store.getState().diagnostics).toBe(refused);
    expect(shell.invoke.mock.calls.filter(([command]) => command === 'get_diagnostics')).toHaveLength(1);
    stop();

    let answer!: (value: unknown) => void;
    shell.diagnosticsAnswer = () => new Promise((resolve) => (answer = resolve));
    const later = newSensorStore();
    const stopLater = startBackendSource(later);
    await vi.advanceTimersByTimeAsync(0);
    shell.emit('diagnostics-update', { bridgeFailed: false });
    answer(refused);
    await vi.advanceTimersByTimeAsync(0);
    expect(later.getState().diagnostics).toEqual({ bridgeFailed: false });
    stopLater();
  });

  it('lets nothing reach the store after stop, and drops late registrations at once', async () => {
    const store = newSensorStore();
    shell.holdRegistrations();
    let answer!: (value: unknown) => void;
    shell.sensorsAnswer = () => new Promise((resolve) => (answer = resolve));
    const stop = startBackendSource(store);
    stop();
    shell.releaseRegistrations();
    answer([sensor('late')]);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(shell.listenerCount('sensor-readings')).toBe(0);
    expect(shell.unlistened).toHaveLength(4);
    expect(shell.sensorCalls()).toBe(1);
    expect(store.getState()).toMatchObject({ sensors: [], isLoading: true });
  });

  it('ignores an event delivered to a handler after stop', async () => {
    const store = newSensorStore();
    let captured: ((event: { event: string; payload: unknown }) => void) | undefined;
    shell.listen.mockImplementation((event, handler) => {
      if (event === 'sensor-readings') captured = handler;
      return Promise.resolve(() => {});
    });
    const stop = startBackendSource(store);
    await vi.advanceTimersByTimeAsync(0);
    stop();
    captured?.({ event: 'sensor-readings', payload: [reading('a', 99)] });
    expect(store.getState().latestReadings.size).toBe(0);
  });

  it('logs a failed registration with the event name', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    shell.failListenFor('cpu-metrics');
    const stop = startBackendSource(newSensorStore());
    await vi.advanceTimersByTimeAsync(0);
    expect(error).toHaveBeenCalledWith('[useSensorPolling] Failed to listen for cpu-metrics:', expect.any(Error));
    stop();
  });
});

describe('demo source', () => {
  it('seeds the sensor list and polls at once and on each interval, restarting on a new interval', async () => {
    const store = newSensorStore();
    const simulator = new DemoSimulator();
    const poll = vi.spyOn(simulator, 'pollReadings');
    seedDemoSensors(store, simulator);
    expect(store.getState().sensors).toHaveLength(42);
    expect(store.getState().isLoading).toBe(false);

    let stop = startDemoPolling(store, simulator, 2);
    expect(poll).toHaveBeenCalledTimes(1);
    expect(store.getState().cpuMetrics?.powerAvailable).toBe(true);
    await vi.advanceTimersByTimeAsync(4_000);
    expect(poll).toHaveBeenCalledTimes(3);
    stop();
    stop = startDemoPolling(store, simulator, 5);
    expect(poll).toHaveBeenCalledTimes(4);
    await vi.advanceTimersByTimeAsync(4_999);
    expect(poll).toHaveBeenCalledTimes(4);
    await vi.advanceTimersByTimeAsync(1);
    expect(poll).toHaveBeenCalledTimes(5);
    stop();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(poll).toHaveBeenCalledTimes(5);
    expect(store.getState().history.get('cpu-core-0')).toHaveLength(5);
  });
});

describe('useSensorData', () => {
  // The hooks work on the application's own stores, loaded fresh for each test.
  async function load() {
    vi.resetModules();
    const hooks = await import('../useSensorData');
    const { sensorStore } = await import('../sensorStore');
    const { settingsStore } = await import('../settingsStore');
    return { ...hooks, sensorStore, settingsStore };
  }

  it('runs the back end inside the shell and switches to the simulator when demo mode turns on', async () => {
    localStorage.clear();
    const { useSensorData, sensorStore, settingsStore } = await load();
    const { unmount } = renderHook(() => useSensorData());
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(shell.sensorCalls()).toBe(1);
    expect(shell.listenerCount('sensor-readings')).toBe(1);

    act(() => settingsStore.getState().setDemoMode(true));
    expect(shell.listenerCount('sensor-readings')).toBe(0);
    expect(sensorStore.getState().sensors).toHaveLength(42);
    expect(sensorStore.getState().latestReadings.size).toBe(42);
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(shell.sensorCalls()).toBe(1);
    expect(sensorStore.getState().history.get('cpu-core-0')).toHaveLength(6);

    act(() => settingsStore.getState().updatePollingInterval(5));
    expect(sensorStore.getState().history.get('cpu-core-0')).toHaveLength(7);
    unmount();
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(sensorStore.getState().history.get('cpu-core-0')).toHaveLength(7);
  });

  it('uses the simulator outside the shell even with demo mode off', async () => {
    delete window.calidraShell;
    localStorage.clear();
    const { useSensorData, sensorStore } = await load();
    const { unmount } = renderHook(() => useSensorData());
    expect(sensorStore.getState().sensors).toHaveLength(42);
    expect(shell.invoke).not.toHaveBeenCalled();
    unmount();
  });
});
