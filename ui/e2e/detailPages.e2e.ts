// The GPU, Storage and Cooling pages in a plain browser, fed by the demo simulator.
import type { Locator } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtUiSession } from './harness/builtUiSession';
import { saveScreenshot, statValue } from './harness/pageTools';

const session = builtUiSession();

/** A headline figure inside one block of the session.page, such as one drive. */
const valueIn = (scope: Locator, label: string) =>
  scope.locator('.stat-card', { hasText: label }).locator('.stat-card-value');

describe('detail pages on demo data', () => {
  it('shows the GPU figures, both trends and the GPU sensors', async () => {
    await session.page.goto(`${session.app.url}/gpu`);
    await session.page.getByRole('heading', { level: 2, name: 'Mock GPU' }).waitFor();
    expect(await statValue(session.page, 'GPU Temp').textContent()).toMatch(/^\d+\.\d°C$/);
    expect(await statValue(session.page, 'GPU Load').textContent()).toMatch(/^\d+\.\d%$/);
    expect(await statValue(session.page, 'GPU Power').textContent()).toMatch(/^\d+\.\d W$/);
    expect(await statValue(session.page, 'Core Clock').textContent()).toMatch(/^(1\.\d\d|2\.\d\d) GHz$/);
    expect(await statValue(session.page, 'VRAM Clock').textContent()).toMatch(/^[678]\.\d\d GHz$/);
    expect(await session.page.locator('.trend-panel h3').allTextContents()).toEqual([
      'GPU Core Temp Trend (Last 2 Min)',
      'GPU Core Load Trend (Last 2 Min)',
    ]);
    expect(await session.page.locator('h2.section-heading').allTextContents()).toEqual(['🔌 GPU Telemetry Sensors']);
    expect(await session.page.locator('.sensor-card').count()).toBe(8);
    // The second poll, 2 s after the first, gives the trends their second point.
    await session.page.locator('.trend-panel canvas').first().waitFor();
    await saveScreenshot(session.page, 'demo-gpu');
  });

  it('shows one block per drive with its health, figures and throughput trend', async () => {
    await session.page.getByRole('link', { name: 'Storage' }).click();
    const drives = session.page.locator('.drive-block');
    await drives.first().waitFor();
    expect(await drives.locator('h2').allTextContents()).toEqual(['Mock SSD Drive', 'Mock NVMe Drive']);
    for (const drive of await drives.all()) {
      expect(await drive.locator('.drive-health').textContent()).toMatch(/^Health: \d+%$/);
      expect(await valueIn(drive, 'Read Speed').textContent()).toMatch(/^\d+\.\d MB\/s$/);
      expect(await valueIn(drive, 'Total Written').textContent()).toMatch(/^\d+\.\d TB$/);
      expect(await valueIn(drive, 'Available Spare').textContent()).toBe('100%');
      expect(await drive.locator('.sensor-card').count()).toBe(6);
    }
    // History kept from the GPU page: both trends draw at once.
    expect(await drives.locator('.trend-panel canvas').count()).toBeGreaterThan(0);
    await saveScreenshot(session.page, 'demo-storage');
  });

  it('gauges every fan and pump with its own maximum', async () => {
    await session.page.getByRole('link', { name: 'Cooling' }).click();
    const gauges = session.page.locator('.ring-gauge');
    await gauges.first().waitFor();
    expect(await gauges.locator('.ring-gauge-label').allTextContents()).toEqual([
      'GPU Fan Speed',
      'CPU Fan',
      'System Fan #1',
      'System Fan #2',
      'AIO Water Pump',
    ]);
    expect(await gauges.locator('.ring-gauge-max').allTextContents()).toEqual([
      'Max: 3000 RPM',
      'Max: 2200 RPM',
      'Max: 1500 RPM',
      'Max: 1500 RPM',
      'Max: 4000 RPM',
    ]);
    for (const value of await gauges.locator('.ring-gauge-value').allTextContents()) expect(value).toMatch(/^\d+$/);
    await session.page.locator('.trend-panel canvas').first().waitFor();
    expect(await session.page.locator('h2.section-heading').allTextContents()).toEqual([
      '🌀 Active Fan Gauges',
      '⚙ PWM Controllers',
      '🔌 All Cooling Sensors',
    ]);
    await saveScreenshot(session.page, 'demo-cooling');
  });
});
