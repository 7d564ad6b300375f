import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MotionGlobalConfig } from 'motion/react';
import { MemoryRouter } from 'react-router';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { sensorStatsStore, type SensorStats } from '../../../state/sensorStats';
import { sensorStore } from '../../../state/sensorStore';
import { settingsStore } from '../../../state/settingsStore';
import { reading, sensor } from '../../../state/tests/fixtures';
import { SensorsPage } from '../SensorsPage';
import { installShell, resetPageState, showSensors } from './pageSetup';

const figures = (current: number, min: number, max: number, mean: number): SensorStats => ({
  current,
  min,
  max,
  mean,
  since: 0,
});

const sensors = [
  sensor('cpu', 'temperature', { name: 'CPU Package', hardwareName: 'Ryzen', category: 'cpu' }),
  sensor('gpu', 'temperature', { name: 'GPU Core', hardwareName: 'Radeon', category: 'gpu' }),
  sensor('fan', 'fan', { name: 'Chassis Fan', hardwareName: 'Board', category: 'cooling' }),
];

function stats(): Record<string, SensorStats> {
  return { cpu: figures(50, 40, 90, 55), gpu: figures(60, 45, 70, 58), fan: figures(1200, 800, 1500, 1100) };
}

const limitsOf = (name: string) =>
  screen.getByRole('button', { name: `Set limits for ${name}` }).querySelector('.sensor-table-limits-text')
    ?.textContent;

const names = () =>
  screen
    .getAllByRole('row')
    .slice(1)
    .map((row) => row.querySelector('th')?.textContent);

let shell: ReturnType<typeof installShell>;
let answer = stats();

beforeAll(() => void (MotionGlobalConfig.skipAnimations = true));
afterAll(() => void (MotionGlobalConfig.skipAnimations = false));
beforeEach(() => {
  shell = installShell();
  answer = stats();
  shell.invoke.mockImplementation((command: string) => {
    if (command === 'get_sensor_stats') return Promise.resolve(answer);
    if (command === 'reset_sensor_stats') {
      answer = {};
      return Promise.resolve(null);
    }
    if (command === 'get_history') return Promise.resolve({ fan: [[0, 700, 900, 1500]] });
    return Promise.resolve(command === 'get_sensors' ? [] : null);
  });
  showSensors(sensors);
});
afterEach(() => {
  resetPageState();
  act(() => sensorStatsStore.getState().clear());
});

describe('SensorsPage', () => {
  it('shows every sensor with its figures, sorted and filtered as asked', async () => {
    render(<SensorsPage />, { wrapper: MemoryRouter });
    await waitFor(() => expect(screen.getByRole('row', { name: /CPU Package/ }).textContent).toContain('90.0°C'));
    expect(names()).toEqual(['Chassis Fan', 'CPU Package', 'GPU Core']);

    fireEvent.click(screen.getByRole('button', { name: /^Max/ }));
    expect(names()).toEqual(['GPU Core', 'CPU Package', 'Chassis Fan']);
    fireEvent.click(screen.getByRole('button', { name: /^Max/ }));
    expect(names()).toEqual(['Chassis Fan', 'CPU Package', 'GPU Core']);
    fireEvent.click(screen.getByRole('button', { name: /Hardware/ }));
    expect(names()).toEqual(['Chassis Fan', 'GPU Core', 'CPU Package']);

    fireEvent.change(screen.getByRole('combobox', { name: 'Category' }), { target: { value: 'gpu' } });
    expect(names()).toEqual(['GPU Core']);
    fireEvent.change(screen.getByRole('combobox', { name: 'Category' }), { target: { value: '' } });
    fireEvent.change(screen.getByRole('searchbox', { name: 'Filter sensors' }), { target: { value: 'pack' } });
    expect(names()).toEqual(['CPU Package']);
  });

  it('resets the figures through the back end', async () => {
    render(<SensorsPage />, { wrapper: MemoryRouter });
    await waitFor(() => expect(screen.getByRole('row', { name: /GPU Core/ }).textContent).toContain('70.0°C'));
    fireEvent.click(screen.getByRole('button', { name: 'Reset Min/Max' }));
    await waitFor(() => expect(screen.getByRole('row', { name: /GPU Core/ }).textContent).not.toContain('70.0°C'));
    expect(shell.invoke.mock.calls.some(([command]) => command === 'reset_sensor_stats')).toBe(true);
  });

  it('names sensors by their labels with the reported name beside, and lists hidden ones on request', async () => {
    act(() => {
      sensorStore.getState().setSensors(sensors);
      settingsStore.getState().renameSensor('cpu', 'Processor');
      settingsStore.getState().setSensorHidden('fan', true);
    });
    render(<SensorsPage />, { wrapper: MemoryRouter });
    await waitFor(() => expect(screen.getByRole('row', { name: /Processor/ }).textContent).toContain('90.0°C'));
    expect(names()).toEqual(['GPU Core', 'ProcessorCPU Package']);
    expect(screen.getByText('2 of 2')).toBeTruthy();
    fireEvent.change(screen.getByRole('searchbox', { name: 'Filter sensors' }), { target: { value: 'pack' } });
    expect(names()).toEqual(['ProcessorCPU Package']);
    fireEvent.change(screen.getByRole('searchbox', { name: 'Filter sensors' }), { target: { value: '' } });

    fireEvent.click(screen.getByRole('checkbox', { name: 'Show hidden (1)' }));
    expect(names()).toEqual(['Chassis FanUnhide', 'GPU Core', 'ProcessorCPU Package']);
    fireEvent.click(screen.getByRole('button', { name: 'Show Chassis Fan again' }));
    expect(settingsStore.getState().hiddenSensors).toEqual([]);
    expect(names()).toEqual(['Chassis Fan', 'GPU Core', 'ProcessorCPU Package']);
  });

  it("edits a sensor's rule from its row, with the recorded range and the limit fields' messages", async () => {
    render(<SensorsPage />, { wrapper: MemoryRouter });
    expect(limitsOf('Chassis Fan')).toBe('—');
    fireEvent.click(screen.getByRole('button', { name: 'Set limits for Chassis Fan' }));
    const dialog = screen.getByRole('dialog', { name: 'Limits for Chassis Fan' });
    await waitFor(() =>
      expect(screen.getByTestId('rule-editor-range').textContent).toBe('Last hour: 700 RPM – 1500 RPM'),
    );

    const input = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
    fireEvent.change(input('Low warning'), { target: { value: '200' } });
    fireEvent.change(input('Low critical'), { target: { value: '600' } });
    fireEvent.keyDown(input('Low critical'), { key: 'Enter' });
    expect(dialog.textContent).toContain('⚠ The low warning limit must be greater than the low critical limit');
    expect(settingsStore.getState().alertRules).toEqual({});

    fireEvent.change(input('Low warning'), { target: { value: '600' } });
    fireEvent.change(input('Low critical'), { target: { value: '200' } });
    fireEvent.blur(input('Low critical'));
    expect(settingsStore.getState().alertRules).toEqual({ fan: { below: { warning: 600, critical: 200 } } });
    expect(limitsOf('Chassis Fan')).toBe('▼ 600 RPM / 200 RPM');

    fireEvent.click(screen.getByRole('button', { name: 'Remove rule' }));
    expect(settingsStore.getState().alertRules).toEqual({});
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it("keeps a temperature's high limits in its threshold pair, typed in the chosen unit", () => {
    act(() => settingsStore.getState().setTemperatureUnit('F'));
    render(<SensorsPage />, { wrapper: MemoryRouter });
    expect(limitsOf('CPU Package')).toBe('▲ 167.0°F / 194.0°F');
    fireEvent.click(screen.getByRole('button', { name: 'Set limits for CPU Package' }));
    const input = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
    expect(input('High warning').value).toBe('167');
    // Leaving an untouched field stores nothing: the sensor stays on the defaults.
    fireEvent.blur(input('High warning'));
    expect(settingsStore.getState().thresholds).toEqual({});
    fireEvent.change(input('High critical'), { target: { value: '' } });
    fireEvent.blur(input('High critical'));
    expect(screen.getByRole('alert').textContent).toBe('⚠ Thresholds must be numeric values.');
    fireEvent.change(input('High critical'), { target: { value: '212' } });
    fireEvent.change(input('Hysteresis (°F)'), { target: { value: '3.6' } });
    fireEvent.blur(input('Hysteresis (°F)'));
    expect(settingsStore.getState().thresholds).toEqual({ cpu: { warning: 75, critical: 100 } });
    expect(settingsStore.getState().alertRules.cpu?.hysteresis).toBeCloseTo(2);
  });

  it('shows the range of the kept readings when the back end has no recorded history', async () => {
    const answers = shell.invoke.getMockImplementation() as (command: string) => Promise<unknown>;
    shell.invoke.mockImplementation((command: string) =>
      command === 'get_history' ? Promise.reject(new Error('history unavailable')) : answers(command),
    );
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    showSensors(sensors, { fan: 900 }, new Map([['fan', [reading('fan', 850), reading('fan', 1320)]]]));
    render(<SensorsPage />, { wrapper: MemoryRouter });
    screen.getByRole('button', { name: 'Set limits for Chassis Fan' }).focus();
    fireEvent.click(screen.getByRole('button', { name: 'Set limits for Chassis Fan' }));
    await waitFor(() =>
      expect(screen.getByTestId('rule-editor-range').textContent).toBe('Since this page opened: 850 RPM – 1320 RPM'),
    );
    expect(document.activeElement).toBe(screen.getByRole('dialog'));
    fireEvent.click(screen.getByRole('button', { name: 'Done' }));
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Set limits for Chassis Fan' }));
  });
});
