import { act, fireEvent, render, screen, within } from '@testing-library/react';
import type { ComponentType } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { sensorStore } from '../../../state/sensorStore';
import { settingsStore } from '../../../state/settingsStore';
import { reading, sensor } from '../../../state/tests/fixtures';
import { CoolingPage } from '../CoolingPage';
import { GpuPage } from '../GpuPage';
import { StoragePage } from '../StoragePage';
import { installShell, resetPageState, showSensors } from './pageSetup';

beforeEach(() => void installShell());
afterEach(resetPageState);

/** The figure a StatCard shows under `label`. */
const statValue = (label: string, scope: Pick<typeof screen, 'getByText'> = screen) =>
  scope.getByText(label, { selector: '.stat-card-label' }).nextElementSibling as HTMLElement;

const pages: [string, ComponentType, number, string, string][] = [
  ['GPU', GpuPage, 6, 'No GPU Sensors Found', 'Mock GPU'],
  ['Storage', StoragePage, 4, 'No Storage Sensors Found', 'Mock SSD Drive'],
  ['Cooling', CoolingPage, 4, 'No Cooling Sensors Found', 'Cooling & Fan Speed Telemetry'],
];

describe.each(pages)('%s page states', (_name, Page, skeletons, emptyTitle, demoHeading) => {
  it(`shows ${skeletons} placeholders while loading`, () => {
    render(<Page />);
    expect(screen.getAllByTestId('skeleton-card')).toHaveLength(skeletons);
  });

  it('offers demo mode when nothing is found, and then shows simulated sensors', async () => {
    showSensors([sensor('cpu-core-0')]);
    render(<Page />);
    expect(screen.getByText(emptyTitle)).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Enable Demo Mode (Simulate Sensors)' }));
    expect(settingsStore.getState().demoMode).toBe(true);
    expect(await screen.findByRole('heading', { name: demoHeading })).toBeTruthy();
  });
});

describe('GPU page', () => {
  it('borrows the first CPU temperature, labelled "GPU Temp (CPU Die)", and formats the clocks', () => {
    const sensors = [
      sensor('cpu-pkg', 'temperature'),
      sensor('gpu-load-core', 'load', { category: 'GPU', name: 'GPU Core Load', hardwareName: 'Test GPU' }),
      sensor('gpu-clock-core', 'clock', { category: 'GPU' }),
      sensor('gpu-clock-memory', 'clock', { category: 'GPU' }),
    ];
    showSensors(sensors, { 'cpu-pkg': 61.25, 'gpu-clock-core': 1850, 'gpu-clock-memory': 950 });
    render(<GpuPage />);

    expect(screen.getByRole('heading', { name: 'Test GPU' })).toBeTruthy();
    expect(statValue('GPU Temp (CPU Die)').textContent).toBe('61.3°C');
    expect(statValue('Core Clock').textContent).toBe('1.85 GHz');
    expect(statValue('VRAM Clock').textContent).toBe('950 MHz');
    // The GPU has no power or memory-load sensor: nothing is shown as if it were measured.
    expect(statValue('GPU Power').textContent).toBe('N/A');
    expect(statValue('VRAM Load').textContent).toBe('N/A');
    expect(statValue('GPU Power').style.color).toBe('rgba(255, 255, 255, 0.9)');
    expect(screen.getAllByText('No sensor')).toHaveLength(2);
    expect(screen.getByRole('heading', { name: 'GPU Temp (CPU Die) Trend (Last 2 Min)' })).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'GPU Core Load Trend (Last 2 Min)' })).toBeTruthy();
    // Only GPU sensors get cards.
    expect(screen.getAllByTestId('source-badge')).toHaveLength(3);

    act(() => settingsStore.getState().setTemperatureUnit('F'));
    expect(statValue('GPU Temp (CPU Die)').textContent).toBe('142.3°F');
  });
});

describe('Storage page', () => {
  const disk = (id: string, type: 'temperature' | 'load' | 'throughput', hardwareName: string) =>
    sensor(id, type, { category: 'Storage', hardwareName });

  it('shows one block per drive with the health badge coloured by the unrounded value', () => {
    showSensors(
      [disk('a-temp', 'temperature', 'Disk A'), disk('a-health', 'load', 'Disk A'), disk('x-temp', 'temperature', '')],
      {
        'a-temp': 50.1,
        'a-health': 79.6,
        'x-temp': 50,
      },
    );
    render(<StoragePage />);

    const diskA = within(screen.getByRole('region', { name: 'Disk A' }));
    const badge = diskA.getByText('Health: 80%');
    expect(badge.style.color).toBe('var(--accent-critical)');
    expect(statValue('Health Status', diskA).textContent).toBe('79.6%');
    expect(statValue('Drive Temp', diskA).style.color).toBe('var(--accent-warning)');

    // A drive with only a temperature sensor: no health badge, and "N/A" for the rest.
    const unknown = within(screen.getByRole('region', { name: 'Unknown Drive' }));
    expect(unknown.queryByText(/^Health:/)).toBeNull();
    for (const label of ['Read Speed', 'Write Speed', 'Total Written', 'Health Status', 'Available Spare'])
      expect(statValue(label, unknown).textContent).toBe('N/A');
    expect(unknown.getAllByText('No sensor')).toHaveLength(5);
    expect(statValue('Drive Temp', unknown).style.color).toBe('var(--accent-safe)');
    // The trend panel needs a read or write history.
    expect(screen.queryByText('Real-time Throughput (Last 2 Min)')).toBeNull();

    act(() => settingsStore.getState().setTemperatureUnit('F'));
    expect(statValue('Drive Temp', unknown).textContent).toBe('122.0°F');
    expect(statValue('Drive Temp', unknown).style.color).toBe('var(--accent-safe)');
    expect(statValue('Drive Temp', diskA).style.color).toBe('var(--accent-warning)');
  });

  it('shows the throughput trend once there is a read history', () => {
    const read = disk('a-read', 'throughput', 'Disk A');
    showSensors([read], { 'a-read': 262_144_000 }, new Map([['a-read', [reading('a-read', 262_144_000, 1)]]]));
    render(<StoragePage />);
    expect(statValue('Read Speed').textContent).toBe('262.1 MB/s');
    expect(screen.getByRole('region', { name: 'Real-time Throughput (Last 2 Min)' })).toBeTruthy();
  });
});

describe('Cooling page', () => {
  it('draws a gauge per fan, beyond its maximum too, and leaves out sections with nothing in them', () => {
    showSensors(
      [sensor('cooling-fan-cpu', 'fan', { name: 'CPU Fan', category: 'Motherboard' }), sensor('cpu-core-0')],
      {
        'cooling-fan-cpu': 3000,
      },
    );
    const { container } = render(<CoolingPage />);

    expect(screen.getByText('Max: 2200 RPM')).toBeTruthy();
    expect(screen.getByText('3000')).toBeTruthy();
    expect(screen.getByTestId('ring-arc').getAttribute('stroke-dashoffset')).toBe('0');
    expect(screen.queryByText('⚙ PWM Controllers')).toBeNull();
    expect(screen.queryByText('RPM Trend (Last 2 Min)')).toBeNull();
    expect(screen.getByText('🔌 All Cooling Sensors')).toBeTruthy();
    expect(container.querySelectorAll('.sensor-card')).toHaveLength(1);
  });

  it('lists controllers and trends the fans once they have history', () => {
    const fan = sensor('cooling-pump', 'fan', { name: 'AIO Water Pump', category: 'Motherboard' });
    const control = sensor('cooling-control-pump', 'load', { name: 'Pump Control', category: 'Motherboard' });
    showSensors(
      [fan, control],
      { 'cooling-pump': 3000, 'cooling-control-pump': 70 },
      new Map([['cooling-pump', [reading('cooling-pump', 3000)]]]),
    );
    render(<CoolingPage />);
    expect(screen.getByText('⚙ PWM Controllers')).toBeTruthy();
    const trend = within(screen.getByRole('region', { name: 'RPM Trend (Last 2 Min)' }));
    expect(trend.getByText('AIO Water Pump').style.color).toBe('rgb(255, 51, 102)');
  });
});

it('leaves the store alone: the pages write nothing but demo mode', () => {
  showSensors([sensor('gpu-temp-core', 'temperature', { category: 'GPU' })], { 'gpu-temp-core': 40 });
  const before = sensorStore.getState().sensors;
  render(<GpuPage />);
  expect(sensorStore.getState().sensors).toBe(before);
});
