import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { labelSensors } from '../../state/sensorPreferences';
import { settingsStore, type DashboardOrder } from '../../state/settingsStore';
import { dashboardLayout, orderSensors } from '../pages/dashboard/dashboardOrder';
import { DashboardPage } from '../pages/DashboardPage';
import { SensorGrid } from '../pages/parts/SensorGrid';
import { HiddenSensorsCard } from '../pages/settings/HiddenSensorsCard';
import { sensorStore } from '../../state/sensorStore';
import { figureValue, reading, resetStores, sensor, showSensors } from './pageFixtures';

vi.mock('../../state/useSensorData', async (original) => ({
  ...(await original<typeof import('../../state/useSensorData')>()),
  useSensorData: () => undefined,
}));

const machine = [
  sensor('cpu', 'temperature', { name: 'CPU Package' }),
  sensor('gpu', 'temperature', { name: 'GPU Core', category: 'GPU' }),
  sensor('ssd', 'temperature', { name: 'Drive 10', category: 'Storage' }),
  sensor('nvme', 'temperature', { name: 'Drive 9', category: 'Storage' }),
  sensor('fan', 'fan', { name: 'Chassis Fan', category: 'Motherboard' }),
];
const readings = new Map(
  Object.entries({ cpu: 60, gpu: 71, ssd: 40, nvme: 0, fan: 1200 }).map(([id, value]) => [id, reading(id, value)]),
);
const ids = (list: readonly { id: string }[]) => list.map((s) => s.id);

describe('the Dashboard order', () => {
  it.each<[DashboardOrder, string[]]>([
    ['discovered', ['cpu', 'gpu', 'ssd', 'nvme', 'fan']],
    // A glitched reading (0 °C) and other types follow the plausible temperatures as discovered.
    ['hottest', ['gpu', 'cpu', 'ssd', 'nvme', 'fan']],
    // Numbers within names count as numbers.
    ['name', ['fan', 'cpu', 'nvme', 'ssd', 'gpu']],
  ])('%s', (order, expected) => {
    expect(ids(orderSensors(machine, order, readings))).toEqual(expected);
  });

  it('sorts by the labels the user gave, and takes pinned sensors out into their own section', () => {
    const labelled = labelSensors(machine, { fan: 'Zzz', gpu: 'Aaa' });
    const layout = dashboardLayout(labelled, ['ssd', 'gone', 'fan'], 'name', readings);
    expect(ids(layout.pinned)).toEqual(['ssd', 'fan']);
    expect(ids(layout.others)).toEqual(['gpu', 'cpu', 'nvme']);
  });
});

describe('sensor preferences on screen', () => {
  beforeEach(resetStores);

  const cardOf = (name: string) =>
    screen.getByText(name, { selector: '.sensor-card-name' }).closest('.sensor-card') as HTMLElement;
  const openMenu = (name: string) => fireEvent.click(screen.getByRole('button', { name: `Actions for ${name}` }));

  it('hides a sensor from the cards, the figures and the counts, and brings it back', () => {
    showSensors(machine, { cpu: [60], gpu: [95], ssd: [40], nvme: [30], fan: [1200] });
    render(<DashboardPage />);
    expect(figureValue('Active Sensors')).toBe('5');
    expect(screen.getByText('GPU Core: 95.0°C')).toBeTruthy();

    openMenu('GPU Core');
    fireEvent.click(screen.getByRole('menuitem', { name: 'Hide' }));
    expect(screen.queryByText('GPU Core')).toBeNull();
    expect(figureValue('Active Sensors')).toBe('4');
    expect(figureValue('Hottest')).toBe('60.0°C');
    expect(screen.getByText('4/4 sensors online')).toBeTruthy();
    expect(settingsStore.getState().hiddenSensors).toEqual(['gpu']);

    act(() => settingsStore.getState().setSensorHidden('gpu', false));
    expect(figureValue('Active Sensors')).toBe('5');
  });

  it('says so when every sensor is hidden, rather than that none was found', () => {
    act(() => ['cpu', 'gpu'].forEach((id) => settingsStore.getState().setSensorHidden(id, true)));
    showSensors(machine.slice(0, 2));
    render(<DashboardPage />, { wrapper: MemoryRouter });
    expect(screen.getByRole('heading', { name: 'Every Sensor Is Hidden' })).toBeTruthy();
    expect(screen.getByText(/All 2 sensors found are hidden/)).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Show them again in Settings' }).getAttribute('href')).toBe('/settings');
  });

  it('pins a sensor into the first section and unpins it', () => {
    showSensors(machine, { ssd: [40] });
    render(<DashboardPage />);
    openMenu('Drive 10');
    fireEvent.click(screen.getByRole('menuitem', { name: 'Pin' }));
    const headings = () => screen.getAllByRole('heading', { level: 2 }).map((h) => h.textContent);
    expect(headings()[0]).toBe('Pinned');
    const pinned = screen.getByRole('heading', { name: 'Pinned' }).closest('section') as HTMLElement;
    expect(
      within(pinned)
        .getAllByText(/./, { selector: '.sensor-card-name' })
        .map((n) => n.textContent),
    ).toEqual(['Drive 10']);

    openMenu('Drive 10');
    fireEvent.click(screen.getByRole('menuitem', { name: 'Unpin' }));
    expect(headings()).not.toContain('Pinned');
  });

  it('reorders the cards from the Dashboard and keeps the choice', () => {
    showSensors(machine, { cpu: [60], gpu: [71], ssd: [40] });
    render(<DashboardPage />);
    fireEvent.change(screen.getByLabelText('Order'), { target: { value: 'name' } });
    expect(settingsStore.getState().dashboardOrder).toBe('name');
    const storage = screen.getByRole('heading', { name: /Storage/ }).closest('section') as HTMLElement;
    expect(
      within(storage)
        .getAllByText(/Drive/)
        .map((n) => n.textContent),
    ).toEqual(['Drive 9', 'Drive 10']);
  });

  it('renames from the menu: Enter keeps the label as text, the reported name stays in the details', () => {
    showSensors(machine, { cpu: [60] });
    render(<DashboardPage />);
    openMenu('CPU Package');
    fireEvent.click(screen.getByRole('menuitem', { name: 'Rename…' }));
    const field = screen.getByRole('textbox', { name: 'Name' });
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: '  <b>Main</b> chip  ' } });
    fireEvent.keyDown(field, { key: 'Enter' });

    expect(screen.queryByRole('dialog')).toBeNull();
    const card = cardOf('<b>Main</b> chip');
    expect(card.querySelector('b')).toBeNull();
    expect(card.textContent).toContain('CPU Package');
    expect(settingsStore.getState().sensorLabels).toEqual({ cpu: '<b>Main</b> chip' });
    // Focus goes back to the card's menu button.
    expect(document.activeElement).toBe(within(card).getByRole('button', { name: 'Actions for <b>Main</b> chip' }));
  });

  it.each([
    ['Escape leaves the name as it was', (field: HTMLElement) => fireEvent.keyDown(field, { key: 'Escape' }), 'Mine'],
    ['Cancel leaves the name as it was', () => fireEvent.click(screen.getByRole('button', { name: 'Cancel' })), 'Mine'],
    ['leaving the dialog keeps the text', (field: HTMLElement) => fireEvent.blur(field), 'Other'],
    ['Save keeps the text', () => fireEvent.click(screen.getByRole('button', { name: 'Save' })), 'Other'],
  ])('rename dialog: %s', (_name, leave, expected) => {
    act(() => settingsStore.getState().renameSensor('cpu', 'Mine'));
    showSensors(machine);
    render(<DashboardPage />);
    openMenu('Mine');
    fireEvent.click(screen.getByRole('menuitem', { name: 'Rename…' }));
    const field = screen.getByRole('textbox', { name: 'Name' });
    fireEvent.change(field, { target: { value: 'Other' } });
    leave(field);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(settingsStore.getState().sensorLabels.cpu).toBe(expected);
  });

  it('keeps Tab within the rename dialog', () => {
    showSensors(machine);
    render(<DashboardPage />);
    openMenu('CPU Package');
    fireEvent.click(screen.getByRole('menuitem', { name: 'Rename…' }));
    const field = screen.getByRole('textbox', { name: 'Name' });
    const save = screen.getByRole('button', { name: 'Save' });
    save.focus();
    fireEvent.keyDown(save, { key: 'Tab' });
    expect(document.activeElement).toBe(field);
    fireEvent.keyDown(field, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(save);
  });

  it('an emptied name, or the reported one, gives the sensor its own name back', () => {
    act(() => settingsStore.getState().renameSensor('cpu', 'Mine'));
    showSensors(machine);
    render(<DashboardPage />);
    for (const text of ['', 'CPU Package']) {
      openMenu(settingsStore.getState().sensorLabels.cpu ?? 'CPU Package');
      fireEvent.click(screen.getByRole('menuitem', { name: 'Rename…' }));
      const field = screen.getByRole('textbox', { name: 'Name' });
      fireEvent.change(field, { target: { value: text } });
      fireEvent.keyDown(field, { key: 'Enter' });
      expect(settingsStore.getState().sensorLabels).toEqual({});
      act(() => settingsStore.getState().renameSensor('cpu', 'Mine'));
    }
  });

  it('works the card menu from the keyboard, and "Set limits…" opens the rule editor', () => {
    render(<SensorGrid sensors={machine.slice(0, 1)} />);
    const button = screen.getByRole('button', { name: 'Actions for CPU Package' });
    fireEvent.click(button);
    expect(screen.getAllByRole('menuitem').map((item) => item.textContent)).toEqual([
      'Set limits…',
      'Rename…',
      'Hide',
      'Pin',
    ]);
    fireEvent.keyDown(document.activeElement as Element, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(button);

    fireEvent.click(button);
    expect(button.getAttribute('aria-expanded')).toBe('true');
    const items = screen.getAllByRole('menuitem');
    expect(document.activeElement).toBe(items[0]);
    fireEvent.keyDown(items[0] as Element, { key: 'ArrowUp' });
    expect(document.activeElement).toBe(items[3]);
    fireEvent.keyDown(items[3] as Element, { key: 'Home' });
    fireEvent.click(document.activeElement as Element);
    expect(screen.queryByRole('menu')).toBeNull();
    expect(screen.getByRole('dialog', { name: 'Limits for CPU Package' })).toBeTruthy();
  });

  it('lists the hidden sensors in Settings by label, reported name or id, each with the way back', () => {
    act(() => {
      sensorStore.getState().setSensors(machine);
      settingsStore.getState().renameSensor('gpu', 'Graphics');
      settingsStore.getState().renameSensor('unlisted', 'Old probe');
      for (const id of ['gpu', 'fan', 'unlisted', 'gone']) settingsStore.getState().setSensorHidden(id, true);
    });
    render(<HiddenSensorsCard />);
    const entries = () => screen.queryAllByRole('listitem').map((item) => item.textContent);
    expect(entries()).toEqual([
      'GraphicsGPU Core · Test CPUShow',
      'Chassis FanTest CPUShow',
      'Old probeShow',
      'goneShow',
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Show Graphics again' }));
    expect(settingsStore.getState().hiddenSensors).toEqual(['fan', 'unlisted', 'gone']);
    act(() => ['fan', 'unlisted', 'gone'].forEach((id) => settingsStore.getState().setSensorHidden(id, false)));
    expect(entries()).toEqual([]);
    expect(screen.getByText(/No sensor is hidden/)).toBeTruthy();
  });
});
