import { fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ChartsPage } from '../pages/ChartsPage';
import { resetStores, sensor, showSensors } from './pageFixtures';

vi.mock('../../state/useSensorData', () => ({ useSensorData: () => undefined }));

const chip = (name: string) => screen.getByRole('button', { name });

describe('ChartsPage', () => {
  beforeEach(resetStores);

  it('offers temperature sensors only, and prompts for a choice', () => {
    showSensors([sensor('a', 'temperature', { name: 'Core A' }), sensor('f', 'fan', { name: 'Fan' })]);
    render(<ChartsPage />);
    expect(screen.getAllByRole('button').map((button) => button.textContent)).toEqual(['🔥Core A']);
    expect(screen.getByText('Select sensors to view temperature history')).toBeTruthy();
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
