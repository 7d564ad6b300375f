import { act, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import type { SensorInfo, SensorReading } from '../../state/records';
import { settingsStore } from '../../state/settingsStore';
import { SensorCard } from '../widgets/SensorCard';
import { TemperatureDisplay } from '../widgets/TemperatureDisplay';

const pair = { warning: 75, critical: 90 };

function sensor(extra: Partial<SensorInfo> = {}): SensorInfo {
  return {
    id: 's',
    name: 'CPU Core #0',
    category: 'CPU',
    status: 'active',
    sensorType: 'temperature',
    source: 'libreHardwareMonitor',
    hardwareName: 'Mock CPU',
    ...extra,
  };
}

function reading(temperature: number | null, extra: Partial<SensorReading> = {}): SensorReading {
  return {
    sensorId: 's',
    temperature,
    timestamp: new Date(2024, 0, 1, 14, 5, 9).getTime(),
    confidence: 'high',
    source: 'libreHardwareMonitor',
    ...extra,
  };
}

afterEach(() => act(() => settingsStore.getState().setTemperatureUnit('C')));

describe('SensorCard', () => {
  it('shows an unavailable temperature sensor without a reading', () => {
    render(<SensorCard sensor={sensor()} reading={null} thresholds={pair} />);
    expect(screen.getByText('Sensor Unavailable')).toBeTruthy();
    expect(screen.queryByText('Normal')).toBeNull();
    expect(screen.getByTestId('temperature-bar').style.width).toBe('0%');
    expect(screen.queryByTestId('confidence-dot')).toBeNull();
    expect(screen.queryByText(/\d\d:\d\d:\d\d/)).toBeNull();
  });

  it('shows "unavailable" status as offline even with a reading, keeping dot and time', () => {
    const { container } = render(
      <SensorCard sensor={sensor({ status: 'unavailable' })} reading={reading(50)} thresholds={pair} />,
    );
    expect(screen.getByText('Sensor Unavailable')).toBeTruthy();
    expect(screen.getByText('Offline')).toBeTruthy();
    expect(screen.getByTestId('confidence-dot').title).toBe('Confidence: high');
    expect(screen.getByText('14:05:09')).toBeTruthy();
    expect((container.firstChild as HTMLElement).style.opacity).toBe('0.5');
  });

  it('dims an offline sensor but still shows its value', () => {
    render(<SensorCard sensor={sensor({ status: 'offline' })} reading={reading(50)} thresholds={pair} />);
    expect(screen.getByText('Offline')).toBeTruthy();
    expect(screen.getByLabelText('Temperature: 50.0 degrees Celsius')).toBeTruthy();
  });

  it.each([
    [121, '100%', 'Critical'],
    [55, '50%', 'Normal'],
    [80, `${(80 / 110) * 100}%`, 'Warning'],
  ])('fills the bar for %s °C to %s and shows %s', (value, width, badge) => {
    render(<SensorCard sensor={sensor()} reading={reading(value)} thresholds={pair} />);
    expect(screen.getByTestId('temperature-bar').style.width).toBe(width);
    expect(screen.getByText(badge)).toBeTruthy();
  });

  it('shows a fan as Normal with its type colour and no bar', () => {
    const { container } = render(
      <SensorCard sensor={sensor({ sensorType: 'fan', name: 'CPU Fan' })} reading={reading(5000)} thresholds={pair} />,
    );
    expect(screen.getByText('Normal')).toBeTruthy();
    expect(screen.getByText('5000 RPM')).toBeTruthy();
    expect(screen.queryByTestId('temperature-bar')).toBeNull();
    expect((container.firstChild as HTMLElement).style.getPropertyValue('--glow')).toBe('var(--accent-safe)');
  });

  it('hides "Unknown Hardware" and shows an empty badge for an unknown source', () => {
    render(
      <SensorCard
        sensor={sensor({ hardwareName: 'Unknown Hardware', source: 'wmi' as SensorInfo['source'] })}
        reading={reading(40)}
        thresholds={pair}
      />,
    );
    expect(screen.queryByText('Unknown Hardware')).toBeNull();
    expect(screen.getByTestId('source-badge').textContent).toBe('');
  });

  it('marks an estimated reading as such instead of giving it a level', () => {
    render(<SensorCard sensor={sensor()} reading={{ ...reading(95), confidence: 'medium' }} thresholds={pair} />);
    expect(screen.getByText('Estimated')).toBeTruthy();
    expect(screen.queryByText('Critical')).toBeNull();
  });

  it('treats a reading without a value as unavailable', () => {
    render(<SensorCard sensor={sensor()} reading={reading(null)} thresholds={pair} />);
    expect(screen.getByText('Sensor Unavailable')).toBeTruthy();
    expect(screen.queryByText('Normal')).toBeNull();
  });
});

describe('TemperatureDisplay', () => {
  it('shows Fahrenheit but takes its colour from the Celsius value', () => {
    act(() => settingsStore.getState().setTemperatureUnit('F'));
    render(<TemperatureDisplay temperature={80} thresholds={pair} />);
    const display = screen.getByLabelText('Temperature: 176.0 degrees Fahrenheit');
    expect(display.textContent).toBe('176.0°F');
    // 176 would be critical against 90; 80 °C is a warning
    expect(display.style.color).toBe('var(--accent-warning)');
  });

  it('shows only the new number after a change, settling in on every change but not on the first draw', () => {
    const { rerender } = render(<TemperatureDisplay temperature={50} thresholds={pair} showUnit={false} />);
    const numbers = () =>
      [...screen.getByTestId('temperature-display').querySelectorAll('.temperature-value')].map((n) => [
        n.textContent,
        n.className,
      ]);
    expect(numbers()).toEqual([['50.0', 'temperature-value']]);
    rerender(<TemperatureDisplay temperature={51} thresholds={pair} showUnit={false} />);
    const first = screen.getByText('51.0');
    expect(numbers()).toEqual([['51.0', 'temperature-value temperature-value-changed']]);
    rerender(<TemperatureDisplay temperature={52} thresholds={pair} showUnit={false} />);
    // A new element, so the style sheet's animation starts again.
    expect(screen.getByText('52.0')).not.toBe(first);
    expect(screen.getByLabelText('Temperature: 52.0 degrees Celsius')).toBeTruthy();
  });

  it('redraws when the unit changes', () => {
    render(<TemperatureDisplay temperature={50} thresholds={pair} showUnit={false} />);
    expect(screen.getByTestId('temperature-display').textContent).toBe('50.0');
    act(() => settingsStore.getState().setTemperatureUnit('F'));
    expect(screen.getByLabelText('Temperature: 122.0 degrees Fahrenheit')).toBeTruthy();
  });
});
