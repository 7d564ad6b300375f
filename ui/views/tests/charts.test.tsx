import { fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import type { SensorInfo, SensorReading } from '../../state/records';
import { resolveRange, thinLabelIndices } from '../charts/axisScale';
import { buildChartRows, CHART_WINDOW_MS, referenceLines } from '../charts/chartRows';
import { RingGauge } from '../charts/RingGauge';
import { SensorSelector } from '../charts/SensorSelector';
import { Sparkline } from '../charts/Sparkline';

const entry = (sensorId: string, timestamp: number, temperature: number | null): SensorReading => ({
  sensorId,
  timestamp,
  temperature,
  confidence: 'high',
  source: 'libreHardwareMonitor',
});

describe('buildChartRows', () => {
  const t0 = new Date(2024, 0, 1, 12, 0, 0).getTime();

  it('makes one row per distinct time, leaving gaps where a sensor has no entry', () => {
    const history = new Map([
      ['a', [entry('a', t0, 40), entry('a', t0 + 2000, 41)]],
      ['b', [entry('b', t0 + 1000, 50), entry('b', t0 + 2000, 51)]],
    ]);
    const { plotted, rows } = buildChartRows(['a', 'b'], history, 'C');
    expect(plotted).toEqual(['a', 'b']);
    expect(rows.map((row) => [row.time - t0, row.values])).toEqual([
      [0, { a: 40 }],
      [1000, { b: 50 }],
      [2000, { a: 41, b: 51 }],
    ]);
  });

  it('keeps the last 30 minutes before the newest time, so a stale sensor draws nothing', () => {
    const history = new Map([
      ['stale', [entry('stale', t0, 40)]],
      ['live', [entry('live', t0 + 1000, 50), entry('live', t0 + CHART_WINDOW_MS + 1000, 55)]],
    ]);
    const { rows } = buildChartRows(['stale', 'live'], history, 'C');
    expect(rows.map((row) => row.values)).toEqual([{ live: 50 }, { live: 55 }]);
    expect(rows.every((row) => !('stale' in row.values))).toBe(true);
  });

  it('takes the later of two entries with one time, converts to the display unit and skips null values', () => {
    const history = new Map([['a', [entry('a', t0, 40), entry('a', t0, 100), entry('a', t0 + 1000, null)]]]);
    const { rows } = buildChartRows(['a'], history, 'F');
    expect(rows.map((row) => row.values)).toEqual([{ a: 212 }, {}]);
  });

  it('plots the first four selected only and has no rows without history', () => {
    const history = new Map(['a', 'b', 'c', 'd', 'e'].map((id) => [id, [entry(id, t0, 1)]]));
    expect(buildChartRows(['a', 'b', 'c', 'd', 'e'], history, 'C').plotted).toEqual(['a', 'b', 'c', 'd']);
    expect(buildChartRows(['x'], history, 'C').rows).toEqual([]);
  });

  it('places the limit lines in the display unit', () => {
    expect(referenceLines(75, 90, 'F').map((line) => [line.label, line.value])).toEqual([
      ['Warning', 167],
      ['Critical', 194],
    ]);
    expect(referenceLines(75, 90, 'C').map((line) => line.value)).toEqual([75, 90]);
  });
});

describe('axis rules', () => {
  it.each([
    [[0, 110], 20, 80, [0, 110]],
    [[0, 110], -5, 130, [-5, 130]],
    [[{ dataMinMinus: 1 }, { dataMaxPlus: 1 }], 40, 60, [39, 61]],
    [[{ dataMinMinus: 1 }, 100], 120, 140, [119, 140]],
    [[{ dataMinMinus: 1 }, { dataMaxPlus: 1 }], null, null, [-1, 2]],
  ] as const)('resolveRange(%o, %s, %s)', (ends, min, max, expected) => {
    expect(resolveRange(ends, min, max)).toEqual(expected);
  });

  it('thins labels without overlap but keeps the first and the last', () => {
    expect(thinLabelIndices(0, 500, 64)).toEqual([]);
    expect(thinLabelIndices(1, 500, 64)).toEqual([0]);
    expect(thinLabelIndices(5, 1000, 64)).toEqual([0, 1, 2, 3, 4]);
    const many = thinLabelIndices(900, 640, 64);
    expect(many[0]).toBe(0);
    expect(many.at(-1)).toBe(899);
    const spacing = 640 / 899;
    for (let i = 1; i < many.length; i++) {
      expect(((many[i] as number) - (many[i - 1] as number)) * spacing).toBeGreaterThanOrEqual(64);
    }
  });
});

describe('SensorSelector', () => {
  const sensors: SensorInfo[] = ['a', 'b', 'c', 'd', 'e'].map((id) => ({
    id,
    name: `Sensor ${id}`,
    category: id === 'e' ? 'Exotic' : 'CPU',
    status: 'active',
    sensorType: 'temperature',
    source: 'libreHardwareMonitor',
    hardwareName: '',
  }));

  function Harness({ initial }: { initial: string[] }) {
    const [selected, setSelected] = useState(initial);
    return <SensorSelector sensors={sensors} selectedIds={selected} onChange={setSelected} />;
  }
  const chip = (id: string) => screen.getByRole('button', { name: new RegExp(`Sensor ${id}$`) });
  const colour = (id: string) => chip(id).style.getPropertyValue('--chip-color');

  it('disables the other chips at four and enables them again after a deselect', () => {
    render(<Harness initial={['a', 'b', 'c']} />);
    fireEvent.click(chip('d'));
    expect(chip('d').getAttribute('aria-pressed')).toBe('true');
    expect((chip('e') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(chip('e'));
    expect(chip('e').getAttribute('aria-pressed')).toBe('false');
    fireEvent.click(chip('b'));
    expect((chip('e') as HTMLButtonElement).disabled).toBe(false);
  });

  it('gives the remaining chips the palette colours of their new positions', () => {
    render(<Harness initial={['a', 'b', 'c']} />);
    expect([colour('a'), colour('b'), colour('c')]).toEqual(['#00d4ff', '#ff3366', '#00ff88']);
    fireEvent.click(chip('a'));
    expect([colour('b'), colour('c')]).toEqual(['#00d4ff', '#ff3366']);
    expect(colour('a')).toBe('');
  });

  it('shows a category icon for known categories only', () => {
    render(<Harness initial={[]} />);
    expect(chip('a').textContent).toBe('🔥Sensor a');
    expect(chip('e').textContent).toBe('Sensor e');
  });
});

describe('small widgets', () => {
  it('Sparkline waits for two points', () => {
    render(<Sparkline points={[{ time: 1, a: 3 }]} seriesKeys={['a']} colors={['#fff']} />);
    expect(screen.getByText('Awaiting more history data...')).toBeTruthy();
  });

  it.each([
    [3000, 2200, '0', '3000'],
    [-5, 100, String(2 * Math.PI * 48), '-5'],
  ])('RingGauge %s of %s', (value, max, offset, shown) => {
    render(<RingGauge value={value} max={max} label="Fan" unit="RPM" />);
    expect(screen.getByTestId('ring-arc').getAttribute('stroke-dashoffset')).toBe(offset);
    expect(screen.getByText(shown)).toBeTruthy();
    expect(screen.getByText(`Max: ${max} RPM`)).toBeTruthy();
  });
});

describe('TemperatureHistoryChart', () => {
  it('draws the selection and shows the hovered row in the tooltip', async () => {
    const { TemperatureHistoryChart } = await import('../charts/TemperatureHistoryChart');
    const t0 = new Date(2024, 0, 1, 8, 0, 0).getTime();
    const history = new Map([
      ['a', [entry('a', t0, 40), entry('a', t0 + 2000, 42.25)]],
      ['b', [entry('b', t0 + 2000, 60)]],
    ]);
    const sensors = [
      {
        id: 'a',
        name: 'Core A',
        category: 'CPU',
        status: 'active',
        sensorType: 'temperature',
        source: 'sysinfo',
        hardwareName: '',
      },
    ] as SensorInfo[];
    const { container } = render(
      <TemperatureHistoryChart selectedIds={['a', 'b']} history={history} sensors={sensors} />,
    );
    const over = container.querySelector('.u-over') as HTMLElement;
    expect(over).toBeTruthy();
    // uPlot maps the pointer to the nearest row; jsdom's boxes are empty, so move to the start.
    fireEvent.mouseMove(over, { clientX: 0, clientY: 0 });
    const tooltip = container.querySelector('.chart-tooltip');
    expect(tooltip?.textContent).toBe('08:00:00Core A: 40.0°C');
  });
});
