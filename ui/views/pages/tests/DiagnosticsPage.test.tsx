import { act, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BridgeDiagnostics } from '../../../state/records';
import { bridgePathText, bridgePidText, showsErrorLog, timeOrNever } from '../diagnostics/diagnosticsDisplay';
import { NOT_IN_DESKTOP_MESSAGE } from '../diagnostics/useDiagnosticsRefresh';
import { DiagnosticsPage } from '../DiagnosticsPage';

const lastRefresh = new Date(2025, 11, 14, 14, 5, 9).getTime();

function diagnostics(extra: Partial<BridgeDiagnostics> = {}): BridgeDiagnostics {
  return {
    bridgeRunning: true,
    bridgeConnected: true,
    bridgeElevated: false,
    bridgeFailed: false,
    bridgePath: '/opt/calidra/bridge',
    sensorCount: 12,
    lastRefresh,
    rawSensorNames: ['CPU Package', 'GPU Core'],
    hardwareList: ['Test CPU'],
    errorLog: 'Initializing...',
    rawSensorCount: 14,
    parsedTemperatureCount: 5,
    ignoredSensorNames: ['Fan #7'],
    bridgePid: 4321,
    lastPayloadTimestamp: null,
    jsonParseErrors: 0,
    bridgeState: 'running',
    ...extra,
  };
}

/** A desktop shell whose `get_diagnostics` answers with `answer()` at the time of each call. */
function installShell(answer: () => Promise<unknown>) {
  const invoke = vi.fn((command: string) =>
    command === 'get_diagnostics' ? answer() : Promise.reject(new Error(command)),
  );
  window.calidraShell = { invoke, listen: vi.fn() };
  return invoke;
}

const tick = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
/** What the Sensor Bridge card shows under `label`. */
const item = (label: string) =>
  (screen.getByText(label, { selector: 'dt' }).nextElementSibling as HTMLElement).textContent;
const listCard = (name: RegExp) => within(screen.getByRole('region', { name }));

beforeEach(() => void vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  delete window.calidraShell;
});

describe('display rules', () => {
  it.each([
    [null, 'N/A'],
    [0, '0'],
    [4321, '4321'],
  ])('bridge pid %s reads %s', (pid, text) => expect(bridgePidText(pid)).toBe(text));

  it.each([
    [null, 'Never'],
    [0, 'Never'],
    [-5, 'Never'],
    [lastRefresh, '14:05:09'],
  ])('time %s reads %s', (time, text) => expect(timeOrNever(time)).toBe(text));

  it.each([
    ['', false],
    ['Initializing...', false],
    ['Initializing... ', true],
    ['Bridge exited\nrelaunching', true],
  ])('error log %j is shown: %s', (log, shown) => expect(showsErrorLog(log)).toBe(shown));

  it('writes an empty bridge path as "Not found"', () => {
    expect(bridgePathText('')).toBe('Not found');
    expect(bridgePathText('C:\\bridge.exe')).toBe('C:\\bridge.exe');
  });
});

describe('Diagnostics page', () => {
  it('outside the desktop shell shows only the heading and why, and asks nothing', async () => {
    const { container } = render(<DiagnosticsPage />);
    await tick(10_000);
    expect(screen.getByRole('alert').textContent).toBe(NOT_IN_DESKTOP_MESSAGE);
    expect(NOT_IN_DESKTOP_MESSAGE.endsWith('Diagnostics only available in desktop app.')).toBe(true);
    expect(screen.queryByText('Loading diagnostics...')).toBeNull();
    expect(container.querySelectorAll('.diagnostics-card')).toHaveLength(1);
  });

  it('shows the loading card until the first answer, then every card of the record', async () => {
    let answer: (record: BridgeDiagnostics) => void = () => {};
    installShell(() => new Promise((resolve) => (answer = resolve)));
    render(<DiagnosticsPage />);
    expect(screen.getByText('Loading diagnostics...')).toBeTruthy();

    await act(async () => answer(diagnostics()));
    expect(screen.queryByText('Loading diagnostics...')).toBeNull();
    expect([item('Status'), item('Connection'), item('Privilege'), item('Health')]).toEqual([
      'Running',
      'Connected',
      'Standard User',
      'Healthy',
    ]);
    expect([item('Active Sensors'), item('Raw Discovered'), item('Parsed Temperatures'), item('Bridge PID')]).toEqual([
      '12',
      '14',
      '5',
      '4321',
    ]);
    expect(item('Last Payload')).toBe('Never');
    expect(item('Bridge Path')).toBe('/opt/calidra/bridge');
    expect(item('Last Refresh')).toBe('14:05:09Poll #0');
    expect(listCard(/^Detected Hardware \(1\)/).getByText('Test CPU')).toBeTruthy();
    expect(listCard(/^All Sensors \(2\)/).getAllByRole('listitem')).toHaveLength(2);
    expect(listCard(/Ignored \/ Filtered Sensors \(1\)/).getByText('Fan #7')).toBeTruthy();
    expect(screen.queryByRole('region', { name: 'Error Log' })).toBeNull();
  });

  it('writes the missing and failing values and shows a real error log', async () => {
    const record = diagnostics({
      bridgeRunning: false,
      bridgeConnected: false,
      bridgeElevated: true,
      bridgeFailed: true,
      bridgePid: null,
      bridgePath: '',
      lastRefresh: 0,
      jsonParseErrors: 2,
      hardwareList: [],
      rawSensorNames: [],
      ignoredSensorNames: [],
      errorLog: 'Launch failed\nElevation refused',
    });
    installShell(() => Promise.resolve(record));
    render(<DiagnosticsPage />);
    await tick(0);

    expect([item('Status'), item('Connection'), item('Privilege'), item('Health')]).toEqual([
      'Not Running',
      'Disconnected',
      'Elevated (Admin)',
      'Launch Failed',
    ]);
    expect([item('Bridge PID'), item('Bridge Path'), item('Last Refresh')]).toEqual([
      'N/A',
      'Not found',
      'NeverPoll #0',
    ]);
    expect(screen.getByText('2').getAttribute('data-failing')).toBe('true');
    expect(listCard(/^Detected Hardware \(0\)/).getByText('No hardware detected')).toBeTruthy();
    expect(listCard(/^All Sensors \(0\)/).getByText('No sensors discovered')).toBeTruthy();
    expect(listCard(/Ignored \/ Filtered Sensors \(0\)/).getByText('No ignored sensors')).toBeTruthy();
    expect(screen.getByRole('region', { name: 'Error Log' }).querySelector('pre')?.textContent).toBe(
      'Launch failed\nElevation refused',
    );
  });

  it('asks every 2 s, counting the ticks, and stops when the page closes', async () => {
    const invoke = installShell(() => Promise.resolve(diagnostics()));
    const { unmount } = render(<DiagnosticsPage />);
    await tick(0);
    expect(item('Last Refresh')).toMatch(/Poll #0$/);

    // The history card asks for its own status; only the diagnostics count here.
    const diagnosticsCalls = () => invoke.mock.calls.filter(([command]) => command === 'get_diagnostics').length;
    await tick(10_000);
    expect(item('Last Refresh')).toMatch(/Poll #5$/);
    expect(diagnosticsCalls()).toBe(6);

    unmount();
    await tick(10_000);
    expect(diagnosticsCalls()).toBe(6);
  });

  it('says when the history is not being recorded, and why', async () => {
    const invoke = vi.fn((command: string) =>
      Promise.resolve(
        command === 'get_diagnostics'
          ? diagnostics()
          : { recording: false, file: '/h.sqlite3', stoppedReason: 'Recording stopped: disk full', droppedBatches: 0 },
      ),
    );
    window.calidraShell = { invoke, listen: vi.fn() };
    render(<DiagnosticsPage />);
    await tick(0);
    expect(screen.getByRole('region', { name: 'History' }).textContent).toBe('HistoryRecording stopped: disk full');
  });

  it('puts a failure above the last record and takes it away at the next answer', async () => {
    let fail = false;
    installShell(() =>
      fail ? Promise.reject(new Error('back end gone')) : Promise.resolve(diagnostics({ sensorCount: 3 })),
    );
    render(<DiagnosticsPage />);
    await tick(0);

    fail = true;
    await tick(2000);
    const error = screen.getByRole('alert');
    expect(error.textContent).toBe('Failed to fetch diagnostics: back end gone');
    expect(item('Active Sensors')).toBe('3');
    expect(
      error.compareDocumentPosition(screen.getByText('Active Sensors')) & Node.DOCUMENT_POSITION_FOLLOWING,
    ).toBeTruthy();

    fail = false;
    await tick(2000);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('shows a failure before any record without the loading card', async () => {
    installShell(() => Promise.reject('refused'));
    render(<DiagnosticsPage />);
    await tick(0);
    expect(screen.getByRole('alert').textContent).toBe('Failed to fetch diagnostics: refused');
    expect(screen.queryByText('Loading diagnostics...')).toBeNull();
    expect(screen.queryByText('Sensor Bridge')).toBeNull();
  });
});
