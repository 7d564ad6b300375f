import { act, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { CpuMetrics, SensorInfo } from '../../state/records';
import { sensorStore } from '../../state/sensorStore';
import { settingsStore } from '../../state/settingsStore';
import { cpuSummary, cpuTrendSensors, groupCpuSensors, trendTitles } from '../pages/cpu/cpuFigures';
import { CpuPage } from '../pages/CpuPage';
import { TREND_LENGTH, trendPoints } from '../pages/parts/trendPoints';
import { figureValue, reading, resetStores, sensor, showSensors } from './pageFixtures';

vi.mock('../../state/useSensorData', () => ({ useSensorData: () => undefined }));

const readingsOf = (values: Record<string, number>) =>
  new Map(Object.entries(values).map(([id, value]) => [id, reading(id, value)]));
const metrics = (extra: Partial<CpuMetrics>): CpuMetrics => ({
  clockSpeeds: {},
  usage: {},
  packagePower: 0,
  powerAvailable: false,
  ...extra,
});

const cpuSensors = [
  sensor('t0'),
  sensor('t1'),
  sensor('l0', 'load'),
  sensor('l1', 'load'),
  sensor('p0', 'power'),
  sensor('p1', 'power'),
  sensor('fan', 'fan'),
  sensor('gpu', 'temperature', { category: 'GPU' }),
];
const groups = groupCpuSensors(cpuSensors);

describe('CPU figures', () => {
  it('groups CPU sensors by kind and leaves other kinds and categories out', () => {
    expect([...groups].map(([kind, members]) => [kind, members.map((s) => s.id)])).toEqual([
      ['temperature', ['t0', 't1']],
      ['clock', []],
      ['load', ['l0', 'l1']],
      ['power', ['p0', 'p1']],
      ['voltage', []],
    ]);
  });

  const readings = readingsOf({ t0: 0, t1: 150, l0: 20, l1: 40, p0: 30, p1: 99, fan: 5000, gpu: 100 });
  it.each([
    ['without metrics, from the sensors', null, 30, 30],
    [
      'with metrics, from them',
      metrics({ usage: { 'cpu-total': 55 }, packagePower: 12, powerAvailable: true }),
      55,
      12,
    ],
    [
      'with metrics lacking the total, the load mean',
      metrics({ usage: { 'cpu-core-0': 90 }, packagePower: 12, powerAvailable: true }),
      30,
      12,
    ],
    ['with metrics lacking power, the first power sensor', metrics({ usage: {}, packagePower: null }), 30, 30],
    ['with metrics whose power no sensor measured, the first power sensor', metrics({ packagePower: 12 }), 30, 30],
  ])('usage and power %s', (_case, cpuMetrics, usage, power) => {
    expect(cpuSummary(groups, readings, cpuMetrics)).toEqual({ avgTemp: 75, maxTemp: 150, usage, power });
  });

  it('reads 0 for every figure without readings', () => {
    expect(cpuSummary(groups, new Map(), null)).toEqual({ avgTemp: 0, maxTemp: 0, usage: 0, power: 0 });
  });

  it('has no figure where the processor has no sensor and the metrics measured nothing', () => {
    const bare = groupCpuSensors([sensor('c', 'clock')]);
    expect(cpuSummary(bare, new Map(), metrics({ packagePower: 0 }))).toEqual({
      avgTemp: null,
      maxTemp: null,
      usage: null,
      power: null,
    });
    expect(
      cpuSummary(bare, new Map(), metrics({ usage: { 'cpu-total': 5 }, packagePower: 7, powerAvailable: true })),
    ).toMatchObject({ usage: 5, power: 7 });
  });

  it.each([
    ['the earlier of two package-like names', ['Core #0', 'CPU Package', 'Core Max'], 'CPU Package'],
    ['a PECI name in any case', ['Core #0', 'Cpu pEcI'], 'Cpu pEcI'],
    ['the first temperature sensor otherwise', ['Core #0', 'Core #1'], 'Core #0'],
  ])('the temperature trend follows %s', (_case, names, expected) => {
    const sensors = names.map((name, i) => sensor(`t${i}`, 'temperature', { name }));
    expect(cpuTrendSensors(sensors, groupCpuSensors(sensors)).temperature?.name).toBe(expected);
  });

  it('the load trend prefers the total load sensor, then the first load sensor', () => {
    const sensors = [sensor('cpu-load-0', 'load'), sensor('cpu-load-total', 'load')];
    expect(cpuTrendSensors(sensors, groupCpuSensors(sensors)).load?.id).toBe('cpu-load-total');
    expect(cpuTrendSensors(sensors.slice(0, 1), groupCpuSensors(sensors.slice(0, 1))).load?.id).toBe('cpu-load-0');
  });

  it.each([
    [
      sensor('t', 'temperature', { name: '' }),
      sensor('l', 'load', { name: '' }),
      'CPU Package Trend (Last 2 Min)',
      'CPU Total Load Trend (Last 2 Min)',
    ],
    [
      sensor('t', 'temperature', { name: 'Tdie' }),
      sensor('l', 'load', { name: 'Total' }),
      'Tdie Trend (Last 2 Min)',
      'Total Trend (Last 2 Min)',
    ],
  ])('trend titles for %o and %o', (temperature?: SensorInfo, load?: SensorInfo, ...titles: string[]) => {
    expect(trendTitles({ temperature, load })).toEqual({ temperature: titles[0], load: titles[1] });
  });

  it('trends use the newest 60 entries, oldest first', () => {
    const history = Array.from({ length: 75 }, (_, i) => ({ ...reading('t', i), timestamp: i }));
    const points = trendPoints(history, (value) => value * 2);
    expect(points).toHaveLength(TREND_LENGTH);
    expect(points[0]).toEqual({ time: 15, value: 30 });
    expect(points.at(-1)).toEqual({ time: 74, value: 148 });
  });
});

describe('CpuPage', () => {
  beforeEach(resetStores);

  it('shows six placeholders while loading', () => {
    render(<CpuPage />);
    expect(screen.getAllByTestId('skeleton-card')).toHaveLength(6);
  });

  it('says so when no sensor belongs to the CPU', () => {
    showSensors([sensor('g', 'temperature', { category: 'GPU' })]);
    render(<CpuPage />);
    expect(screen.getByText('No CPU Sensors Found')).toBeTruthy();
  });

  it('without temperature and power sensors shows "N/A" and leaves their trend out', () => {
    act(() => settingsStore.getState().setTemperatureUnit('F'));
    showSensors([sensor('cpu-load-total', 'load', { name: 'CPU Total Load' })], { 'cpu-load-total': [20, 30] });
    render(<CpuPage />);
    expect(figureValue('Average Core Temp')).toBe('N/A');
    expect(figureValue('Max Core Temp')).toBe('N/A');
    expect(figureValue('CPU Usage')).toBe('30.0%');
    expect(figureValue('Package Power')).toBe('N/A');
    expect(screen.getAllByText('No sensor')).toHaveLength(3);
    expect(screen.queryByText(/Temp Trend/)).toBeNull();
    expect(
      screen.getByText('CPU Total Load Trend (Last 2 Min)').nextElementSibling?.classList.contains('uplot-box'),
    ).toBe(true);
  });

  it('switches usage and power to the metrics once they arrive', () => {
    showSensors([sensor('l', 'load'), sensor('p', 'power')], { l: [40], p: [45.26] });
    render(<CpuPage />);
    expect(figureValue('CPU Usage')).toBe('40.0%');
    expect(figureValue('Package Power')).toBe('45.3 W');
    act(() =>
      sensorStore
        .getState()
        .setCpuMetrics(metrics({ usage: { 'cpu-total': 12.34 }, packagePower: 60, powerAvailable: true })),
    );
    expect(figureValue('CPU Usage')).toBe('12.3%');
    expect(figureValue('Package Power')).toBe('60.0 W');
  });

  it('draws one section per kind present, in a fixed order', () => {
    showSensors([sensor('v', 'voltage'), sensor('f', 'fan', { name: 'CPU Fan' }), sensor('c', 'clock'), sensor('t')]);
    render(<CpuPage />);
    expect(screen.getAllByRole('heading', { level: 2 }).map((heading) => heading.textContent)).toEqual([
      '🌡 Temperature Sensors',
      '⚡ Core Clocks',
      '🔋 Voltage Sensors',
    ]);
    expect(screen.queryByText('CPU Fan')).toBeNull();
  });
});
