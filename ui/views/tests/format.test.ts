import { afterEach, describe, expect, it } from 'vitest';
import { settingsStore } from '../../state/settingsStore';
import { confidenceColor, levelColor, levelGradient, sensorTypeColor, thresholdColor } from '../format/colors';
import { sourceLabel } from '../format/labels';
import { toDecimals } from '../format/numbers';
import { convertTemperature, formatReadingOf, formatSensorValue } from '../format/sensorValues';
import { platformWords } from '../format/platformWords';
import { formatReadingTime } from '../format/time';

afterEach(() => settingsStore.getState().setTemperatureUnit('C'));

describe('toDecimals', () => {
  it.each([
    [2.5, 0, '3'],
    [-2.5, 0, '-3'],
    [0.125, 2, '0.13'],
    [1.005, 2, '1.00'],
    [45, 1, '45.0'],
  ])('%s to %d decimals is %s', (value, decimals, text) => {
    expect(toDecimals(value, decimals)).toBe(text);
  });
});

describe('convertTemperature', () => {
  it.each([
    [100, 'F', 212],
    [0, 'F', 32],
    [-40, 'F', -40],
    [37, 'C', 37],
    [37, 'K', 37],
  ])('%s with %s is %s', (value, unit, result) => {
    expect(convertTemperature(value, unit)).toBe(result);
  });
});

describe('formatSensorValue', () => {
  it.each([
    [999.4, 'clock', '999 MHz'],
    [999.6, 'clock', '1000 MHz'],
    [1000, 'clock', '1.00 GHz'],
    [4200, 'clock', '4.20 GHz'],
    [800, 'clock', '800 MHz'],
    [65, 'power', '65.0 W'],
    [1.25, 'voltage', '1.250 V'],
    [45, 'load', '45.0%'],
    [2.5, 'fan', '3 RPM'],
    [1500, 'fan', '1500 RPM'],
    [999, 'throughput', '999 B/s'],
    [1000, 'throughput', '1.0 KB/s'],
    [262_144_000, 'throughput', '262.1 MB/s'],
    [2.5e9, 'throughput', '2.5 GB/s'],
    [12_500, 'data', '12.5 TB'],
    [512.34, 'data', '512.3 GB'],
    [1536, 'smallData', '1.5 GB'],
    [512, 'smallData', '512 MB'],
    [47.3, 'factor', '47.3×'],
    [3, 'somethingNew', '3.0'],
    [45.26, 'temperature', '45.3°C'],
  ])('%s as %s is %s', (value, type, text) => {
    expect(formatSensorValue(value, type)).toBe(text);
  });

  it.each([
    ['CPU Core Current', '/lpc/0/level/0', 36.72, '36.7 A'],
    ['CPU Fan', '/lpc/nct/control/1', 58, '58.0%'],
    ['Pump Duty', 'pump', 40, '40.0%'],
    ['Charge Wear', '/battery/level/0', 3, '3.0'],
  ])('a level named %s (%s) reads %s as %s', (name, id, value, text) => {
    expect(formatReadingOf(value, { name, id, sensorType: 'level' })).toBe(text);
  });

  it('writes temperatures in the unit chosen at the moment of the call', () => {
    settingsStore.getState().setTemperatureUnit('F');
    expect(formatSensorValue(50, 'temperature')).toBe('122.0°F');
  });
});

describe('colours and labels', () => {
  const pair = { warning: 75, critical: 90 };
  it.each([
    [74.9, 'var(--accent-safe)'],
    [75, 'var(--accent-warning)'],
    [90, 'var(--accent-critical)'],
  ])('thresholdColor(%s)', (value, color) => {
    expect(thresholdColor(value, pair)).toBe(color);
  });

  it('maps levels, types, confidence and sources', () => {
    expect(['critical', 'warning', 'normal', 'odd'].map(levelColor)).toEqual([
      'var(--accent-critical)',
      'var(--accent-warning)',
      'var(--accent-safe)',
      'var(--accent-safe)',
    ]);
    expect(levelGradient('critical')).toBe(
      'linear-gradient(to right, var(--accent-safe), var(--accent-warning), var(--accent-critical))',
    );
    expect(levelGradient('normal')).toBe('linear-gradient(to right, var(--accent-safe), var(--accent-safe))');
    expect(
      ['temperature', 'power', 'clock', 'voltage', 'load', 'fan', 'data', 'constructor'].map(sensorTypeColor),
    ).toEqual([
      'var(--accent-critical)',
      'var(--accent-warning)',
      'var(--accent-primary)',
      'var(--accent-safe)',
      'var(--accent-primary)',
      'var(--accent-safe)',
      'var(--accent-primary)',
      'var(--accent-primary)',
    ]);
    expect(['high', 'medium', 'none'].map(confidenceColor)).toEqual([
      'var(--accent-safe)',
      'var(--accent-warning)',
      'rgba(255, 255, 255, 0.3)',
    ]);
    expect(
      [
        'libreHardwareMonitor',
        'openHardwareMonitor',
        'acpiThermalZone',
        'sysinfo',
        'unavailable',
        'wmi',
        'toString',
      ].map(sourceLabel),
    ).toEqual(['LHM', 'OHM', 'ACPI', 'SysInfo', 'N/A', '', '']);
  });

  it('formats reading times on a 24-hour clock with two digits each', () => {
    expect(formatReadingTime(new Date(2024, 0, 2, 9, 5, 7).getTime())).toBe('09:05:07');
    expect(formatReadingTime(new Date(2024, 0, 2, 23, 59, 0).getTime())).toBe('23:59:00');
  });
});

describe('platform words', () => {
  it.each([
    ['windows', 'Automatically start Calidra with Windows.', 'Elevated (Admin)', 'LHM'],
    [undefined, 'Automatically start Calidra with Windows.', 'Elevated (Admin)', 'LHM'],
    ['linux', 'Automatically start Calidra when you log in.', 'Elevated (root)', 'sysfs'],
  ] as const)('on %s', (platform, launchOnStartup, elevated, badge) => {
    expect(platformWords(platform)).toMatchObject({ launchOnStartup, elevated, bridgeSourceBadge: badge });
  });

  it('names pkexec and polkit on Linux and UAC on Windows', () => {
    expect(platformWords('linux').elevationHint.rest).toContain('polkit prompt that pkexec shows');
    expect(platformWords('windows').elevationHint.rest).toContain('(UAC)');
  });
});
