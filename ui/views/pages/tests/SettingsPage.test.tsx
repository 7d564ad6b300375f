import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { settingsStore } from '../../../state/settingsStore';
import type { ThresholdPair } from '../../../state/thresholds';
import { commitThresholdTexts, INVALID_MESSAGE, NOT_NUMERIC_MESSAGE, thresholdTexts } from '../../format/limitTexts';
import { SettingsPage } from '../SettingsPage';
import { resetPageState } from './pageSetup';

afterEach(resetPageState);

const stored = () => settingsStore.getState();
const warningField = () => screen.getByLabelText(/^Warning Limit/) as HTMLInputElement;
const criticalField = () => screen.getByLabelText(/^Critical Limit/) as HTMLInputElement;

describe('threshold texts', () => {
  it.each([
    [{ warning: 75, critical: 90 }, 'C', ['75', '90']],
    [{ warning: 75.5, critical: 90 }, 'C', ['75.5', '90']],
    [{ warning: 75, critical: 90 }, 'F', ['167', '194']],
    [{ warning: 75.25, critical: 89.9 }, 'F', ['167', '194']],
  ])('%o in °%s reads %o', (pair, unit, [warning, critical]) => {
    expect(thresholdTexts(pair, unit)).toEqual({ warning, critical });
  });

  it.each([
    ['167', '194', 'F', null, { warning: 75, critical: 90 }],
    ['170', '200', 'F', null, { warning: (138 * 5) / 9, critical: (168 * 5) / 9 }],
    ['80 degrees', '95', 'C', null, { warning: 80, critical: 95 }],
    ['95', '90', 'C', 'Warning threshold must be less than critical threshold', undefined],
    ['75', '400', 'F', 'Critical threshold must be between 0 and 150°C', undefined],
    ['', '90', 'C', NOT_NUMERIC_MESSAGE, undefined],
    ['75', 'hot', 'F', NOT_NUMERIC_MESSAGE, undefined],
  ])('commits %s / %s in °%s: message %s', (warning, critical, unit, message, pair) => {
    const update = vi.fn((candidate: ThresholdPair) => stored().updateDefaultThresholds(candidate));
    expect(commitThresholdTexts({ warning, critical }, unit, update)).toBe(message);
    if (pair) expect(stored().defaultThresholds).toEqual(pair);
    else expect(stored().defaultThresholds).toEqual({ warning: 75, critical: 90 });
  });

  it('reports "Invalid thresholds." for an error without a message', () => {
    const texts = { warning: '1', critical: '2' };
    expect(
      commitThresholdTexts(texts, 'C', () => {
        throw new Error('');
      }),
    ).toBe(INVALID_MESSAGE);
    expect(
      commitThresholdTexts(texts, 'C', () => {
        throw 'nope';
      }),
    ).toBe(INVALID_MESSAGE);
  });
});

describe('Settings page thresholds', () => {
  it('shows Fahrenheit fields and stores them back unchanged in Celsius', () => {
    act(() => stored().setTemperatureUnit('F'));
    render(<SettingsPage />);
    expect([warningField().value, criticalField().value]).toEqual(['167', '194']);
    expect(screen.getByText('Warning Limit (°F)')).toBeTruthy();
    fireEvent.blur(warningField());
    expect(stored().defaultThresholds).toEqual({ warning: 75, critical: 90 });
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('rejects a warning above critical, keeps the typing, and clears the error on a good commit', () => {
    render(<SettingsPage />);
    fireEvent.change(warningField(), { target: { value: '95' } });
    fireEvent.blur(warningField());
    expect(screen.getByRole('alert').textContent).toBe('⚠ Warning threshold must be less than critical threshold');
    expect(stored().defaultThresholds).toEqual({ warning: 75, critical: 90 });
    expect(warningField().value).toBe('95');

    fireEvent.change(warningField(), { target: { value: '70' } });
    fireEvent.keyDown(warningField(), { key: 'Enter' });
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText(/^Default limits of temperature sensors/)).toBeTruthy();
    expect(stored().defaultThresholds).toEqual({ warning: 70, critical: 90 });
  });

  it('asks for numbers when a field is emptied and Enter pressed; a unit change keeps the message', () => {
    render(<SettingsPage />);
    fireEvent.change(criticalField(), { target: { value: '' } });
    fireEvent.keyDown(criticalField(), { key: 'Enter' });
    expect(screen.getByRole('alert').textContent).toBe('⚠ Thresholds must be numeric values.');

    fireEvent.click(screen.getByRole('button', { name: 'Fahrenheit (°F)' }));
    expect(criticalField().value).toBe('194');
    expect(screen.getByRole('alert').textContent).toBe('⚠ Thresholds must be numeric values.');
  });

  it('commits typed texts before a unit button rewrites them in the new unit', async () => {
    const user = userEvent.setup();
    render(<SettingsPage />);
    await user.clear(warningField());
    await user.type(warningField(), '80');
    await user.click(screen.getByRole('button', { name: 'Fahrenheit (°F)' }));
    expect(stored().defaultThresholds).toEqual({ warning: 80, critical: 90 });
    expect(stored().temperatureUnit).toBe('F');
    expect([warningField().value, criticalField().value]).toEqual(['176', '194']);
    expect(screen.getByRole('button', { name: 'Fahrenheit (°F)' }).getAttribute('aria-pressed')).toBe('true');
  });
});

describe('Settings page controls', () => {
  it('gives the sliders their ranges and stores whole numbers', () => {
    render(<SettingsPage />);
    const polling = screen.getByLabelText('Sensor Polling Interval') as HTMLInputElement;
    const cooldown = screen.getByLabelText('Notification Cooldown') as HTMLInputElement;
    expect([polling.min, polling.max, polling.step]).toEqual(['1', '30', '1']);
    expect([cooldown.min, cooldown.max, cooldown.step]).toEqual(['60', '600', '30']);

    fireEvent.change(polling, { target: { value: '30' } });
    fireEvent.change(cooldown, { target: { value: '90' } });
    expect(stored().pollingInterval).toBe(30);
    expect(stored().notifications).toEqual({ enabled: true, cooldownSeconds: 90 });
    expect(screen.getByText('30 seconds')).toBeTruthy();
    expect(screen.getByText('90 seconds')).toBeTruthy();
  });

  it('toggles every switch from the keyboard', async () => {
    const user = userEvent.setup();
    render(<SettingsPage />);
    const switches: [string, () => boolean][] = [
      ['Launch on Startup', () => stored().startWithWindows],
      ['Minimize to System Tray', () => stored().minimizeToTray],
      ['Demo Mode (Simulated Data)', () => stored().demoMode],
      ['Enable Desktop Notifications', () => !stored().notifications.enabled],
      ['Reduce motion', () => stored().reduceMotion],
    ];
    for (const [name, toggled] of switches) {
      const control = screen.getByRole('switch', { name });
      expect(toggled()).toBe(false);
      control.focus();
      await user.keyboard(' ');
      expect(toggled()).toBe(true);
      expect((control as HTMLInputElement).checked).toBe(!name.startsWith('Enable'));
    }
    expect(stored().notifications.cooldownSeconds).toBe(60);
  });

  it('picks a theme and marks it as the current one', () => {
    render(<SettingsPage />);
    const midnight = screen.getByRole('button', { name: /^Deep Midnight/ });
    expect(screen.getByRole('button', { name: /^Neon Dark/ }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(midnight);
    expect(stored().theme).toBe('midnight');
    expect(midnight.getAttribute('aria-pressed')).toBe('true');
  });
});

describe('alert timing card', () => {
  it("commits the hold time and hysteresis defaults on Enter or leaving a field, with the limit fields' messages", () => {
    render(<SettingsPage />);
    const hold = screen.getByLabelText('Hold time (s)') as HTMLInputElement;
    const margin = screen.getByLabelText("Hysteresis (sensor's unit)") as HTMLInputElement;
    fireEvent.change(hold, { target: { value: '5' } });
    fireEvent.change(margin, { target: { value: '2' } });
    fireEvent.keyDown(margin, { key: 'Enter' });
    expect(settingsStore.getState()).toMatchObject({ alertHoldSeconds: 5, alertHysteresis: 2 });
    fireEvent.change(hold, { target: { value: '' } });
    fireEvent.blur(hold);
    expect(screen.getByText('⚠ Thresholds must be numeric values.')).toBeTruthy();
    fireEvent.change(hold, { target: { value: '-1' } });
    fireEvent.blur(hold);
    expect(screen.getByText('⚠ Hold time must be between 0 and 3600 seconds')).toBeTruthy();
    expect(settingsStore.getState().alertHoldSeconds).toBe(5);
  });
});
