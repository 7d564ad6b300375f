// The real program in its browser shell, fed by the fake sensor bridge: the page takes the
// back end's road (commands and events) instead of the demo simulator.
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser, type BrowserSession } from './harness/browser';
import { PROGRAM_LOCATION, programBuilt, startProgram } from './harness/calidraProgram';
import { saveScreenshot, statValue } from './harness/pageTools';
import type { RunningApp } from './harness/runningApp';

const LIVE = ['connect', 'heartbeat', 'discovery', 'readings forever 500'].join('\n');

// Batches in which the package runs hot (warning at 75 °C, critical at 90 °C by default)
// and draws 42.4 W, twice a second for a minute: the page starts listening at some point
// after the program started, and what was sent before is not replayed to it.
const HOT_BATCH = JSON.stringify({
  type: 'readings',
  readings: [
    { sensorId: 'cpu-temp-package', value: 80.5, sensorType: 'Temperature' },
    { sensorId: 'cpu-power-package', value: 42.4, sensorType: 'Power' },
  ],
});
const RUNS_HOT = ['connect', 'heartbeat', 'discovery', ...Array(120).fill(`send ${HOT_BATCH}\nsleep 500`)].join('\n');

const built = programBuilt();
if (!built) console.warn(`Skipping the browser-shell tests: ${PROGRAM_LOCATION} is not built`);

describe.runIf(built)('the program in its browser shell, with the fake bridge', () => {
  let browser: BrowserSession;
  let page: Page;
  let program: RunningApp | undefined;

  beforeAll(async () => {
    browser = await launchBrowser();
    page = browser.page;
  });

  afterEach(async () => {
    await program?.close();
    program = undefined;
  });

  afterAll(async () => {
    await browser?.close();
  });

    const section = (heading: string) => page.locator('.sensor-section', { has: page.getByRole('heading', { name: heading }) });

  it("shows the bridge's sensors on the Dashboard, by category", async () => {
    program = await startProgram({ scenario: LIVE });
    await page.goto(`${program.url}/`);
    await expect.poll(() => statValue(page, 'Active Sensors').textContent()).toBe('11');
    expect(await page.locator('h2.section-heading').allTextContents()).toEqual([
      '🔲 CPU',
      '🎮 GPU',
      '💾 Storage',
      '🔧 Motherboard',
    ]);
    expect(await section('🔲 CPU').locator('.sensor-card').count()).toBe(7);
    expect(await section('💾 Storage').locator('.sensor-card-name').allTextContents()).toEqual(['Composite Temperature']);
    expect(await section('🔧 Motherboard').locator('.sensor-card-name').allTextContents()).toEqual(['CPU Fan']);
    await expect.poll(() => page.getByText('Sensor Unavailable').count()).toBe(0);
    await saveScreenshot(page, 'shell-dashboard');
  });

  it('warns about a package over the warning threshold and shows its power', async () => {
    program = await startProgram({ scenario: RUNS_HOT });
    await page.goto(`${program.url}/`);
    const strip = page.getByTestId('threshold-warnings');
    await strip.waitFor();
    expect(await strip.textContent()).toContain('CPU Package: 80.5°C');
    expect(await page.getByTestId('system-status').textContent()).toBe('Warning');
    await expect.poll(() => statValue(page, 'CPU Power').textContent()).toBe('42W');
    await saveScreenshot(page, 'shell-dashboard-warning');

    await page.getByRole('link', { name: 'CPU' }).click();
    await expect.poll(() => statValue(page, 'Package Power').textContent()).toBe('42.4 W');
  });

  it('asks for root rights, in Linux terms, above the fallback sensors when elevation is refused', async () => {
    program = await startProgram({ scenario: LIVE, elevateBridge: true });
    await page.goto(`${program.url}/`);
    const banner = page.getByText('Root Permission Required');
    await banner.waitFor();
    expect(await page.locator('.admin-banner').textContent()).toContain('polkit prompt that pkexec shows');
    await page.locator('.sensor-card').first().waitFor();
    const order = await banner.evaluate(
      (title, summary) => title.compareDocumentPosition(summary as Node) & Node.DOCUMENT_POSITION_FOLLOWING,
      await page.locator('.figure-grid').elementHandle(),
    );
    expect(order).toBeTruthy();
    expect(await page.locator('.sensor-card-source').first().textContent()).toBe('SysInfo');
    await saveScreenshot(page, 'shell-dashboard-elevation-refused');
  });
});
