import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MotionGlobalConfig } from 'motion/react';
import { MemoryRouter } from 'react-router';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { sensorStatsStore, type SensorStats } from '../../../state/sensorStats';
import { sensorStore } from '../../../state/sensorStore';
import { settingsStore } from '../../../state/settingsStore';
import { sensor } from '../../../state/tests/fixtures';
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

const names = () => screen.getAllByRole('row').slice(1).map((row) => row.querySelector('th')?.textContent);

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
});
