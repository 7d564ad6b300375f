import { fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ChartsPage } from '../pages/ChartsPage';
import { resetStores, sensor, showSensors } from './pageFixtures';

vi.mock('../../state/useSensorData', () => ({ useSensorData: () => undefined }));

const chip = (name: string) => screen.getByRole('button', { name });
const chipNames = () =>
  [...document.querySelectorAll('.page-panel button:not(.charts-range)')].map((button) => button.textContent);

describe('ChartsPage', () => {
  beforeEach(resetStores);

  it('offers temperature sensors only, and prompts for a choice', () => {
    showSensors([sensor('a', 'temperature', { name: 'Core A' }), sensor('f', 'fan', { name: 'Fan' })]);
    render(<ChartsPage />);
    expect(chipNames()).toEqual(['🔥Core A']);
    expect(screen.getByText('Select sensors to view temperature history')).toBeTruthy();
  });

  it('offers any sensor over a recorded range, in at most two units', () => {
    showSensors([
      sensor('a', 'temperature', { name: 'Core A' }),
      sensor('f', 'fan', { name: 'Fan' }),
      sensor('l', 'load', { name: 'Load' }),
    ]);
    render(<ChartsPage />);
    fireEvent.click(screen.getByRole('button', { name: '24 h' }));
    expect(chipNames()).toEqual(['🔥Core A', '🔥Fan', '🔥Load']);
    fireEvent.click(chip('Core A'));
    fireEvent.click(chip('Fan'));
    expect(chipNames()).toEqual(['🔥Core A', '🔥Fan']);
    // Outside the desktop program there is no recorded history to draw.
    expect(screen.getByText('Recorded history needs the desktop program')).toBeTruthy();
  });

  it('waits for history of the selection, then draws it', () => {
    const sensors = [sensor('a', 'temperature', { name: 'Core A' }), sensor('b', 'temperature', { name: 'Core B' })];
    showSensors(sensors, { b: [50] });
    const { container } = render(<ChartsPage />);
    fireEvent.click(chip('Core A'));
    expect(screen.getByText('Data collection in progress...')).toBeTruthy();
    fireEvent.click(chip('Core B'));
    expect(container.querySelector('.history-chart')).toBeTruthy();
    fireEvent.click(chip('Core A'));
    fireEvent.click(chip('Core B'));
    expect(screen.getByText('Select sensors to view temperature history')).toBeTruthy();
  });

  it('starts with an empty selection on every visit', () => {
    showSensors([sensor('a', 'temperature', { name: 'Core A' })], { a: [50] });
    const first = render(<ChartsPage />);
    fireEvent.click(chip('Core A'));
    expect(chip('Core A').getAttribute('aria-pressed')).toBe('true');
    first.unmount();
    render(<ChartsPage />);
    expect(chip('Core A').getAttribute('aria-pressed')).toBe('false');
  });
});
