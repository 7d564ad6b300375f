// The built user interface in a plain browser: with no desktop shell to talk to, the demo
// simulator feeds every page.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser, type BrowserSession } from './harness/browser';
import { serveBuiltUi } from './harness/builtUi';
import { opaquePixelsOf, saveScreenshot, statValue } from './harness/pageTools';
import type { RunningApp } from './harness/runningApp';

let app: RunningApp;
let browser: BrowserSession;
let page: Page;

beforeAll(async () => {
  app = await serveBuiltUi();
  browser = await launchBrowser();
  page = browser.page;
});

afterAll(async () => {
  await browser?.close();
  await app?.close();
});

const navigate = (label: string) => page.getByRole('link', { name: label }).click();

describe('in a plain browser, on demo data', () => {
  it('shows the simulated machine on the Dashboard', async () => {
    await page.goto(`${app.url}/`);
    await expect.poll(() => statValue(page, 'Active Sensors').textContent()).toBe('42');
    expect(await page.locator('h2.section-heading').allTextContents()).toEqual([
      '🔲 CPU',
      '🎮 GPU',
      '💾 Storage',
      '🔧 Motherboard',
    ]);
    expect(await page.locator('.sensor-card').count()).toBe(42);
    await page.getByText('42/42 sensors online').waitFor();
    expect(await statValue(page, 'Hottest').textContent()).toMatch(/^\d+\.\d°C$/);
    expect(await statValue(page, 'CPU Power').textContent()).toMatch(/^\d+W$/);
    // The trend needs two polls, one of them 2 s after the first.
    await page.locator('.hottest-trend canvas').first().waitFor();
    await saveScreenshot(page, 'demo-dashboard');
  });

  it('shows the processor on the CPU page', async () => {
    await navigate('CPU');
    await page.getByRole('heading', { level: 1, name: 'CPU Monitoring' }).waitFor();
    expect(await statValue(page, 'Average Core Temp').textContent()).toMatch(/^\d+\.\d°C$/);
    expect(await statValue(page, 'CPU Usage').textContent()).toMatch(/^\d+\.\d%$/);
    expect(await statValue(page, 'Package Power').textContent()).toMatch(/^\d+\.\d W$/);
    expect(await page.locator('h2.section-heading').allTextContents()).toEqual([
      '🌡 Temperature Sensors',
      '⚡ Core Clocks',
      '📊 Core Utilization',
      '🔌 Power Consumption',
      '🔋 Voltage Sensors',
    ]);
    const trends = page.locator('.trend-panel');
    expect(await trends.locator('h3').allTextContents()).toEqual([
      'CPU Package Trend (Last 2 Min)',
      'CPU Total Load Trend (Last 2 Min)',
    ]);
    // History gathered on the Dashboard carries over, so both trends draw at once.
    expect(await trends.locator('canvas').count()).toBeGreaterThan(0);
    await saveScreenshot(page, 'demo-cpu');
  });

  it('draws one line per selected sensor on the Charts page', async () => {
    await navigate('Charts');
    await page.getByText('Select sensors to view temperature history').waitFor();
    await page.getByRole('button', { name: 'CPU Core #0' }).click();
    await page.getByRole('button', { name: 'GPU Core Temp' }).click();
    const chart = page.locator('.history-chart');
    await chart.waitFor();
    // The first line is cyan, the second pink: opaque runs of both colours prove two lines.
    await expect.poll(() => opaquePixelsOf(page, '.history-chart', '#00d4ff')).toBeGreaterThan(200);
    await expect.poll(() => opaquePixelsOf(page, '.history-chart', '#ff3366')).toBeGreaterThan(200);
    await saveScreenshot(page, 'demo-charts');
  });

  it('loads a page by its address, not only through the rail', async () => {
    await page.goto(`${app.url}/charts`);
    await page.getByRole('heading', { level: 1, name: 'Charts' }).waitFor();
    expect(await page.getByRole('button', { name: 'CPU Core #0' }).getAttribute('aria-pressed')).toBe('false');
  });
});
