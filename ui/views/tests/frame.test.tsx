import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, it } from 'vitest';
import { settingsStore } from '../../state/settingsStore';
import { AppRoutes } from '../AppRoutes';
import type { BridgeState } from '../../state/records';
import { connectionShown } from '../frame/connectionState';
import { isNavItemActive, PageRoutes } from '../frame/pageRoutes';

function renderAt(path: string) {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <AppRoutes />
    </MemoryRouter>,
  );
}

const activeLabels = () =>
  PageRoutes.map((item) => screen.getByRole('link', { name: item.label }))
    .filter((link) => link.getAttribute('aria-current') === 'page')
    .map((link) => link.getAttribute('aria-label'));

afterEach(() => act(() => settingsStore.getState().setTheme('dark')));

describe('navigation', () => {
  it.each([
    ['/', '/', true],
    ['/', '/cpu', false],
    ['/cpu', '/cpu', true],
    ['/cpu', '/cpu/extra', true],
    ['/gpu', '/cpu', false],
  ])('item %s on path %s is active: %s', (item, path, active) => {
    expect(isNavItemActive(item, path)).toBe(active);
  });

  it('marks only the Dashboard on "/" and titles the page', () => {
    renderAt('/');
    expect(activeLabels()).toEqual(['Dashboard']);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Dashboard');
  });

  it('on /cpu/extra marks CPU, titles "Calidra" and leaves the content empty', () => {
    const { container } = renderAt('/cpu/extra');
    expect(activeLabels()).toEqual(['CPU']);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Calidra');
    expect(container.querySelector('.app-content')?.childElementCount).toBe(0);
  });

  it.each([
    ['/sensors', 'Sensors'],
    ['/cpu', 'CPU Monitoring'],
    ['/gpu', 'GPU Monitoring'],
    ['/storage', 'Storage Monitoring'],
    ['/cooling', 'Cooling'],
    ['/charts', 'Charts'],
    ['/alerts', 'Alerts'],
    ['/settings', 'Settings'],
    ['/diagnostics', 'Diagnostics'],
  ])('draws %s with the title %s', (path, title) => {
    const { container } = renderAt(path);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(title);
    expect(container.querySelector('.app-content')?.childElementCount).toBe(1);
  });

  it('opens the drawer with the toggle and closes it on navigation or a backdrop click', () => {
    const { container } = renderAt('/');
    const rail = container.querySelector('.sidebar') as HTMLElement;
    const toggle = screen.getByRole('button', { name: 'Toggle navigation' });
    expect(rail.dataset.open).toBe('false');
    fireEvent.click(toggle);
    expect(rail.dataset.open).toBe('true');
    fireEvent.click(screen.getByRole('link', { name: 'Settings' }));
    expect(rail.dataset.open).toBe('false');
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Settings');
    fireEvent.click(toggle);
    fireEvent.click(screen.getByTestId('sidebar-backdrop'));
    expect(rail.dataset.open).toBe('false');
  });
});

describe('theme', () => {
  const accent = () => document.documentElement.style.getPropertyValue('--accent-primary');

  it('applies the chosen palette and falls back to dark for an unknown name', () => {
    renderAt('/settings');
    expect(accent()).toBe('#00d4ff');
    act(() => settingsStore.getState().setTheme('cyberpunk'));
    expect(accent()).toBe('#ff007f');
    expect(document.documentElement.style.getPropertyValue('--bg-primary')).toBe('#1a0b2e');
    act(() => settingsStore.getState().setTheme('neon' as never));
    expect(accent()).toBe('#00d4ff');
  });
});

describe('connection indicator', () => {
  it.each([
    [false, 'running', 'live', 'Live sensors', 'var(--accent-safe)'],
    [false, 'fallback', 'cpu-only', 'CPU-only mode', 'var(--accent-warning)'],
    [false, 'restarting', 'lost', 'Bridge lost, restarting', 'var(--accent-critical)'],
    [false, 'stopped', 'lost', 'Bridge stopped', 'var(--accent-critical)'],
    [false, 'starting', 'starting', 'Connecting…', 'rgba(255, 255, 255, 0.3)'],
    [false, undefined, 'starting', 'Connecting…', 'rgba(255, 255, 255, 0.3)'],
    [false, 'someday', 'starting', 'Connecting…', 'rgba(255, 255, 255, 0.3)'],
    [true, 'running', 'demo', 'Demo data', 'var(--accent-primary)'],
    [true, 'stopped', 'demo', 'Demo data', 'var(--accent-primary)'],
  ])('demo %s, bridge %s: %s, "%s"', (demo, bridgeState, state, text, color) => {
    expect(connectionShown(demo, bridgeState as BridgeState | undefined)).toMatchObject({ state, text, color });
  });
});

describe('reduce motion', () => {
  afterEach(() => act(() => settingsStore.getState().setReduceMotion(false)));

  it('marks the document for the style sheet as the preference changes', () => {
    renderAt('/');
    expect(document.documentElement.dataset.motion).toBe('full');
    act(() => settingsStore.getState().setReduceMotion(true));
    expect(document.documentElement.dataset.motion).toBe('reduced');
  });
});
