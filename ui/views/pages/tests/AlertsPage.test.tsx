import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MotionGlobalConfig } from 'motion/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { alertStore, type AlertEvent, type AlertRecord } from '../../../state/alertStore';
import type { SensorReading } from '../../../state/records';
import { sensorStore } from '../../../state/sensorStore';
import { settingsStore } from '../../../state/settingsStore';
import { reading, sensor } from '../../../state/tests/fixtures';
import { AlertsPage } from '../AlertsPage';
import { installShell, resetPageState, showSensors } from './pageSetup';

const at = new Date(2025, 11, 14, 14, 5, 9).getTime();

function alert(
  sensorId: string,
  level: AlertRecord['level'],
  temperature: number,
  extra: Partial<AlertRecord> = {},
): AlertRecord {
  return {
    sensorId,
    sensorName: `Sensor ${sensorId}`,
    level,
    temperature,
    threshold: level === 'critical' ? 90 : 75,
    timestamp: at,
    ...extra,
  };
}

const raised = (record: AlertRecord): AlertEvent => ({
  kind: 'raised',
  sensorId: record.sensorId,
  sensorName: record.sensorName,
  sensorType: 'temperature',
  direction: 'above',
  level: record.level,
  value: record.temperature,
  limit: record.threshold,
  timestamp: record.timestamp,
});
const setAlerts = (activeAlerts: AlertRecord[], alertHistory: AlertRecord[] = activeAlerts) =>
  act(() => alertStore.setState({ activeAlerts, alertHistory, alertLog: alertHistory.map(raised) }));
const card = (name: string) => screen.getByRole('article', { name });
const logRows = () => screen.getAllByRole('row').slice(1);

beforeAll(() => void (MotionGlobalConfig.skipAnimations = true));
afterAll(() => void (MotionGlobalConfig.skipAnimations = false));
beforeEach(() => void installShell());
afterEach(resetPageState);

describe('Alerts page', () => {
  it('shows "All Systems Nominal" and the empty log, without "Clear History"', () => {
    render(<AlertsPage />);
    expect(screen.getByText('⚠️ Active Alerts (0)')).toBeTruthy();
    expect(screen.getByText('All Systems Nominal')).toBeTruthy();
    expect(screen.getByText('📜 Event Log History (0)')).toBeTruthy();
    expect(screen.getByText('Event Log Empty')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Clear History' })).toBeNull();
  });

  it('writes values, limits, times and dates of cards and log rows in the chosen unit', () => {
    setAlerts([alert('a', 'critical', 91.2), alert('b', 'warning', 80)]);
    act(() => settingsStore.getState().setTemperatureUnit('F'));
    render(<AlertsPage />);

    const critical = within(card('Sensor a'));
    expect(critical.getByText('CRITICAL')).toBeTruthy();
    expect(critical.getByText('196.2°F').style.color).toBe('var(--accent-critical)');
    expect(critical.getByText('/ Limit: 194°F')).toBeTruthy();
    expect(critical.getByText('Since 14:05:09')).toBeTruthy();
    expect(within(card('Sensor b')).getByText('WARNING')).toBeTruthy();

    const [first, second] = logRows().map((row) =>
      within(row)
        .getAllByRole('cell')
        .map((cell) => cell.textContent),
    );
    expect(first).toEqual(['14:05:09Dec 14, 2025', 'Sensor a', 'Critical raised', '196.2°F', '194°F', '—', '—']);
    expect(second).toEqual(['14:05:09Dec 14, 2025', 'Sensor b', 'Warning raised', '176.0°F', '167°F', '—', '—']);
  });

  it('keeps the value that raised the alert and shows beside it the current value and the peak since', () => {
    setAlerts([alert('a', 'warning', 80.2)]);
    // Set straight into the store, so the alert engine does not re-evaluate the record.
    const history = [reading('a', 90, at - 1000), reading('a', 87.5, at + 1000), reading('a', 85.8, at + 2000)];
    act(() =>
      sensorStore.setState({
        history: new Map([['a', history]]),
        latestReadings: new Map([['a', history[2] as SensorReading]]),
      }),
    );
    render(<AlertsPage />);
    const shown = within(card('Sensor a'));
    expect(shown.getByText('80.2°C')).toBeTruthy();
    expect(shown.getByTestId('alert-now').textContent).toBe('Now 85.8°CPeak 87.5°C');
  });

  it('dismisses an alert: the card goes, the log stays, and the last one brings back "All Systems Nominal"', async () => {
    setAlerts([alert('a', 'warning', 80), alert('b', 'warning', 81)]);
    render(<AlertsPage />);

    fireEvent.click(within(card('Sensor a')).getByRole('button', { name: 'Dismiss Alert' }));
    await waitFor(() => expect(screen.queryByRole('article', { name: 'Sensor a' })).toBeNull());
    expect(alertStore.getState().dismissedSensorIds).toEqual(['a']);
    expect(screen.getByText('⚠️ Active Alerts (1)')).toBeTruthy();

    fireEvent.click(within(card('Sensor b')).getByRole('button', { name: 'Dismiss Alert' }));
    expect(await screen.findByText('All Systems Nominal')).toBeTruthy();
    expect(logRows()).toHaveLength(2);
  });

  it('"Clear History" empties the log and hides itself; the active cards stay', () => {
    setAlerts([alert('a', 'warning', 80)]);
    render(<AlertsPage />);
    fireEvent.click(screen.getByRole('button', { name: 'Clear History' }));
    expect(screen.getByText('Event Log Empty')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Clear History' })).toBeNull();
    expect(card('Sensor a')).toBeTruthy();
  });

  it('shows every log entry, also two of one sensor at the same time', () => {
    const entries = Array.from({ length: 100 }, (_, i) =>
      alert('a', i % 2 ? 'warning' : 'critical', 80, { timestamp: at + Math.floor(i / 2) }),
    );
    setAlerts([], entries);
    render(<AlertsPage />);
    expect(logRows()).toHaveLength(100);
  });

  it('follows live readings: raised, moved to critical in place, and quiet after dismissal until normal', async () => {
    const sensors = [sensor('t1', 'temperature', { name: 'Core A' }), sensor('t2', 'temperature', { name: 'Core B' })];
    showSensors(sensors);
    render(<AlertsPage />);
    const batch = (a: number, b: number) =>
      act(() => sensorStore.getState().addReadings([reading('t1', a), reading('t2', b)]));

    batch(80, 85);
    const cards = () => screen.getAllByRole('article').map((element) => element.getAttribute('aria-label'));
    expect(cards()).toEqual(['Core A', 'Core B']);

    batch(95, 85);
    expect(cards()).toEqual(['Core A', 'Core B']);
    expect(within(card('Core A')).getByText('CRITICAL')).toBeTruthy();
    expect(within(logRows()[0] as HTMLElement).getByText('Core A')).toBeTruthy();

    fireEvent.click(within(card('Core B')).getByRole('button', { name: 'Dismiss Alert' }));
    await waitFor(() => expect(cards()).toEqual(['Core A']));
    batch(95, 99);
    expect(cards()).toEqual(['Core A']);
    batch(95, 60);
    batch(95, 80);
    expect(cards()).toEqual(['Core A', 'Core B']);
  });

  it("logs a fan rule's raise and clearance with how long it lasted and its lowest value, and exports the log", async () => {
    const shell = installShell();
    shell.invoke.mockImplementation((command: string) =>
      Promise.resolve(
        command === 'export_alert_log_csv'
          ? { savedTo: '/home/me/calidra-alerts.csv' }
          : command === 'get_sensors'
            ? []
            : null,
      ),
    );
    act(() => settingsStore.getState().updateAlertRule('fan', { below: { warning: 600, critical: 200 } }));
    showSensors([sensor('fan', 'fan', { name: '=Pump' })]);
    render(<AlertsPage />);
    act(() => sensorStore.getState().addReadings([reading('fan', 0)]));
    const shown = within(card('=Pump'));
    expect(shown.getByText('0 RPM')).toBeTruthy();
    expect(shown.getByText('/ Limit: ▼ 200 RPM')).toBeTruthy();
    act(() => sensorStore.getState().addReadings([reading('fan', 1100)]));

    const rows = logRows().map((row) =>
      within(row)
        .getAllByRole('cell')
        .map((cell) => cell.textContent),
    );
    expect(rows.map((cells) => cells.slice(1))).toEqual([
      ['=Pump', 'Critical cleared', '1100 RPM', '▼ 200 RPM', expect.stringMatching(/ s$/), '0 RPM'],
      ['=Pump', 'Critical raised', '0 RPM', '▼ 200 RPM', '—', '—'],
    ]);

    fireEvent.click(screen.getByRole('button', { name: 'Export CSV' }));
    expect(await screen.findByText('Saved to /home/me/calidra-alerts.csv')).toBeTruthy();
    const call = shell.invoke.mock.calls.find(([command]) => command === 'export_alert_log_csv') as unknown[];
    const lines = (call[1] as { csv: string }).csv.split('\r\n');
    expect(lines[0]).toBe('time,sensor,sensor id,event,level,side,value,limit,unit,lasted (s),peak');
    expect(lines[1]).toMatch(/^\d{4}-\d\d-\d\dT[\d:.]+Z,'=Pump,fan,raised,critical,below,0,200,RPM,,$/);
    expect(lines[2]).toMatch(/,cleared,critical,below,1100,200,RPM,[\d.]+,0$/);
    expect(lines).toHaveLength(4);
  });

  it("downloads a log too large for the browser shell's command", async () => {
    const shell = installShell();
    shell.invoke.mockImplementation((command: string) =>
      command === 'export_alert_log_csv'
        ? Promise.reject(new Error('Request body too large'))
        : Promise.resolve(command === 'get_sensors' ? [] : null),
    );
    const downloaded: string[] = [];
    Object.assign(URL, { createObjectURL: () => 'blob:alerts', revokeObjectURL: () => {} });
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      downloaded.push(this.download);
    });
    setAlerts([alert('a', 'warning', 80)]);
    render(<AlertsPage />);
    fireEvent.click(screen.getByRole('button', { name: 'Export CSV' }));
    await waitFor(() => expect(downloaded).toEqual(['calidra-alerts.csv']));
    expect(screen.queryByRole('status')).toBeNull();
    click.mockRestore();
  });
});
