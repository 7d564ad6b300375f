import { act, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { BridgeDiagnostics, CpuMetrics, SensorReading } from '../../state/records';
import { sensorStore } from '../../state/sensorStore';
import { settingsStore } from '../../state/settingsStore';
import { hottestHistory, summarize, thresholdWarnings, validTemperature } from '../pages/dashboard/dashboardFigures';
import { DashboardPage } from '../pages/DashboardPage';
import { figureValue, reading, resetStores, sensor, showSensors } from './pageFixtures';

vi.mock('../../state/useSensorData', () => ({ useSensorData: () => undefined }));

const defaults = { warning: 75, critical: 90 };
const readingsOf = (values: Record<string, number | null>) =>
  new Map(Object.entries(values).map(([id, value]) => [id, reading(id, value)]));

describe('dashboard figures', () => {
  it.each([
    [45, 45],
    [149.9, 149.9],
    [0, null],
    [-5, null],
    [150, null],
    [200, null],
    [Number.NaN, null],
    [Number.POSITIVE_INFINITY, null],
    [null, null],
  ])('a temperature reading of %s counts as %s', (value, expected) => {
    expect(validTemperature(sensor('t'), readingsOf({ t: value }))).toBe(expected);
  });

  it('ignores readings of other types and sensors without a reading', () => {
    expect(validTemperature(sensor('f', 'fan'), readingsOf({ f: 50 }))).toBeNull();
    expect(validTemperature(sensor('t'), new Map())).toBeNull();
  });

  it('summarises valid temperatures only, naming the earlier of two equal hottest sensors', () => {
    const sensors = [
      sensor('a'),
      sensor('b'),
      sensor('c'),
      sensor('glitch'),
      sensor('fan', 'fan'),
      sensor('off', 'temperature', { status: 'offline' }),
    ];
    const readings = readingsOf({ a: 40, b: 70, c: 70, glitch: 150, fan: 2000, off: 30 });
    expect(summarize(sensors, readings)).toEqual({
      totalSensors: 5,
      highestTemp: 70,
      highestName: 'Sensor b',
      avgTemp: (40 + 70 + 70 + 30) / 4,
    });
  });

  it('names the hottest reading by its id when no sensor is listed for it, and gives 0 and "—" without any', () => {
    const readings = new Map([['b', reading('ghost', 60)]]);
    expect(summarize([sensor('b')], readings).highestName).toBe('ghost');
    expect(summarize([sensor('a')], readingsOf({ a: 0 }))).toEqual({
      totalSensors: 1,
      highestTemp: 0,
      highestName: '—',
      avgTemp: 0,
    });
  });

  it("lists warnings in sensor order with a sensor's own limits taking precedence", () => {
    const sensors = [sensor('own'), sensor('hot'), sensor('ok'), sensor('bad')];
    const readings = readingsOf({ own: 60, hot: 90, ok: 74.9, bad: 151 });
    expect(thresholdWarnings(sensors, readings, { own: { warning: 55, critical: 80 } }, defaults)).toEqual([
      { name: 'Sensor own', level: 'warning', temp: 60 },
      { name: 'Sensor hot', level: 'critical', temp: 90 },
    ]);
  });

  it('plots the history of the first sensor holding the hottest value', () => {
    const sensors = [sensor('fan', 'fan'), sensor('a'), sensor('b')];
    const readings = readingsOf({ fan: 70, a: 70, b: 70 });
    const history = new Map<string, SensorReading[]>([
      ['fan', [reading('fan', 70)]],
      ['a', [reading('a', 69), reading('a', 70)]],
    ]);
    expect(hottestHistory(sensors, readings, history, 70)).toBe(history.get('a'));
    expect(hottestHistory(sensors, readings, new Map(), 70)).toEqual([]);
    expect(hottestHistory(sensors, readings, history, 0)).toEqual([]);
  });
});

describe('DashboardPage', () => {
  beforeEach(resetStores);

  it('shows eight placeholders and any threshold warnings while loading', () => {
    act(() => sensorStore.setState({ sensors: [sensor('a')], latestReadings: readingsOf({ a: 80 }) }));
    render(<DashboardPage />);
    expect(screen.getAllByTestId('skeleton-card')).toHaveLength(8);
    expect(screen.getByTestId('threshold-warnings').textContent).toContain('Sensor a: 80.0°C');
  });

  it('says so when loading ended without sensors', () => {
    act(() => sensorStore.getState().setLoading(false));
    render(<DashboardPage />);
    expect(screen.getByText('No Sensors Detected')).toBeTruthy();
    expect(screen.queryByTestId('skeleton-card')).toBeNull();
  });

  it('gives the reason and a Retry when the bridge stopped during its scan', async () => {
    const stopped = { bridgeState: 'stopped', errorLog: 'no sensors found' } as BridgeDiagnostics;
    const invoke = vi
      .fn()
      .mockRejectedValueOnce(
        new Error('retry is only possible after the sensor bridge stopped during its hardware scan'),
      )
      .mockResolvedValueOnce({ ...stopped, bridgeState: 'starting' });
    window.calidraShell = { invoke, listen: vi.fn() };
    try {
      act(() => {
        sensorStore.getState().setLoading(false);
        sensorStore.getState().setDiagnostics(stopped);
      });
      render(<DashboardPage />);
      expect(screen.getByText('The Sensor Bridge Stopped')).toBeTruthy();
      expect(screen.getByTestId('bridge-stop-reason').textContent).toBe('no sensors found');

      await act(async () => screen.getByRole('button', { name: 'Retry' }).click());
      expect(invoke).toHaveBeenLastCalledWith('retry', {});
      expect(screen.getByText(/retry is only possible/)).toBeTruthy();

      await act(async () => screen.getByRole('button', { name: 'Retry' }).click());
      expect(sensorStore.getState().diagnostics?.bridgeState).toBe('starting');
      expect(screen.getByText('No Sensors Detected')).toBeTruthy();
    } finally {
      delete window.calidraShell;
    }
  });

  it('puts the administrator banner above the fallback sensors while the bridge has failed', () => {
    showSensors([sensor('cpu-package')], { 'cpu-package': [50] });
    const diagnostics = { bridgeFailed: true } as BridgeDiagnostics;
    act(() => sensorStore.getState().setDiagnostics(diagnostics));
    render(<DashboardPage />);
    const banner = screen.getByText('Administrator Permission Required');
    const summary = screen.getByText('Active Sensors');
    expect(banner.compareDocumentPosition(summary) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    act(() => sensorStore.getState().setDiagnostics({ ...diagnostics, bridgeFailed: false }));
    expect(screen.queryByText('Administrator Permission Required')).toBeNull();
  });

  it('leaves glitches out of the figures but shows them on their cards', () => {
    showSensors([sensor('a', 'temperature', { name: 'Core A' }), sensor('b', 'temperature', { name: 'Probe' })], {
      a: [40, 50],
      b: [20, 150],
    });
    render(<DashboardPage />);
    expect(figureValue('Hottest')).toBe('50.0°C');
    expect(screen.getByText('Core A', { selector: '.summary-hottest-name' })).toBeTruthy();
    expect(figureValue('Average')).toBe('50.0°C');
    expect(screen.getByLabelText('Temperature: 150.0 degrees Celsius')).toBeTruthy();
    expect(screen.queryByTestId('threshold-warnings')).toBeNull();
    expect(screen.getByTestId('system-status').textContent).toBe('All Systems Normal');
  });

  it('shows 0 converted and "—" without valid temperatures, and no trend', () => {
    act(() => settingsStore.getState().setTemperatureUnit('F'));
    showSensors([sensor('a')], { a: [0, 0, 0] });
    render(<DashboardPage />);
    expect(figureValue('Hottest')).toBe('32.0°F');
    expect(figureValue('Average')).toBe('32.0°F');
    expect(screen.getByText('—')).toBeTruthy();
    expect(screen.queryByText('Hottest Sensor Trend (last 2 min)')).toBeNull();
  });

  it.each([
    ['no metrics yet', null, 'N/A', false],
    ['no power sensor', { packagePower: 0, powerAvailable: false }, 'N/A', true],
    ['a power sensor', { packagePower: 64.6, powerAvailable: true }, '65W', false],
  ])('CPU Power with %s', (_case, power, text, noSensor) => {
    showSensors([sensor('a')], { a: [50] });
    const metrics = power && ({ clockSpeeds: {}, usage: {}, ...power } as CpuMetrics);
    act(() => sensorStore.getState().setCpuMetrics(metrics));
    render(<DashboardPage />);
    expect(figureValue('CPU Power')).toBe(text);
    expect(screen.queryByText('No sensor') !== null).toBe(noSensor);
  });

  it.each([
    [[60, 70], 'All Systems Normal', false],
    [[80, 70], 'Warning', true],
    [[80, 95], 'Critical', true],
  ])('with readings %s the status reads %s', (values, label, pulses) => {
    showSensors([sensor('a'), sensor('b')], { a: [values[0] as number], b: [values[1] as number] });
    render(<DashboardPage />);
    const status = screen.getByTestId('system-status');
    expect(status.textContent).toBe(label);
    expect(status.parentElement?.querySelector('[data-testid="pulse-ring"]') !== null).toBe(pulses);
  });

  it('counts active sensors with a value among all of them', () => {
    const sensors = Array.from({ length: 15 }, (_, i) =>
      sensor(`s${i}`, 'load', { status: i < 12 ? 'active' : 'offline' }),
    );
    // s0 to s9 report a value, s10 a null, s11 nothing; the offline ones report as well.
    const values = Object.fromEntries(
      sensors.map((s, i) => [s.id, [i === 10 ? null : 5]]).filter(([,], i) => i !== 11),
    );
    showSensors(sensors, values);
    render(<DashboardPage />);
    expect(screen.getByText('10/15 sensors online')).toBeTruthy();
    expect(figureValue('Active Sensors')).toBe('10');
  });

  it('shows the hottest trend from two history entries on', () => {
    showSensors([sensor('a', 'temperature', { name: 'Core A' })], { a: [60] });
    render(<DashboardPage />);
    expect(screen.queryByText('Hottest Sensor Trend (last 2 min)')).toBeNull();
    showSensors([sensor('a', 'temperature', { name: 'Core A' })], { a: [61] });
    expect(screen.getByText('Hottest Sensor Trend (last 2 min)')).toBeTruthy();
    expect(screen.getByText('Core A', { selector: '.hottest-trend-name' })).toBeTruthy();
  });

  it('groups sensors by category in a fixed order, unknown categories under Other', () => {
    showSensors([
      sensor('m', 'fan', { category: 'Motherboard', name: 'Fan' }),
      sensor('x', 'temperature', { category: 'Battery', name: 'Cell' }),
      sensor('c', 'temperature', { category: 'CPU', name: 'Core' }),
    ]);
    render(<DashboardPage />);
    const headings = screen.getAllByRole('heading', { level: 2 });
    expect(headings.map((heading) => heading.textContent)).toEqual(['🔲 CPU', '🔧 Motherboard', '🌡 Other']);
    const other = headings[2]?.parentElement as HTMLElement;
    expect(within(other).getByText('Cell')).toBeTruthy();
  });
});
