// What the pages claim, checked against what really happened: the real Linux bridge over
// captured machines for missing sensors and phone widths, the fake bridge for a bridge
// that gets lost or stops during its scan.
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser, type BrowserSession } from './harness/browser';
import { PROGRAM_LOCATION, programBuilt, startProgram, type RunningProgram } from './harness/calidraProgram';
import { saveScreenshot, statValue } from './harness/pageTools';

const built = programBuilt();
if (!built) console.warn(`Skipping the truthful-pages tests: ${PROGRAM_LOCATION} is not built`);

const PAGES = ['/', '/cpu', '/gpu', '/storage', '/cooling', '/charts', '/alerts', '/settings', '/diagnostics'];

/** Every way the page is wider than the screen, or a grid item wider than its cell. */
function overflows(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const found: string[] = [];
    const root = document.documentElement;
    if (root.scrollWidth > root.clientWidth)
      found.push(`page scrolls sideways: ${root.scrollWidth} > ${root.clientWidth}`);
    const content = document.querySelector('.app-content');
    if (content && content.scrollWidth > content.clientWidth + 1)
      found.push(`content is clipped: ${content.scrollWidth} > ${content.clientWidth}`);
    const name = (el: Element) => `${el.tagName.toLowerCase()}.${[...el.classList].join('.')}`;
    for (const grid of document.querySelectorAll('.app-content *')) {
      if (getComputedStyle(grid).display !== 'grid') continue;
      const box = grid.getBoundingClientRect();
      for (const item of grid.children) {
        const rect = item.getBoundingClientRect();
        if (rect.width === 0) continue;
        if (rect.right > box.right + 1 || rect.left < box.left - 1)
          found.push(`${name(item)} (${Math.round(rect.width)} px) leaves ${name(grid)} (${Math.round(box.width)} px)`);
        if (item.scrollWidth > item.clientWidth + 1)
          found.push(`${name(item)} overflows: ${item.scrollWidth} > ${item.clientWidth}`);
      }
    }
    return found;
  });
}

describe.runIf(built)('pages that say only what is true', () => {
  let program: RunningProgram | undefined;
  afterEach(async () => {
    await program?.close();
    program = undefined;
  });

  describe('with the real Linux bridge', () => {
    let browser: BrowserSession;
    beforeAll(async () => {
      browser = await launchBrowser({ width: 1440, height: 900 });
    });
    afterAll(async () => browser?.close());

    it('shows "N/A" for the drive figures that have no sensor, and no health badge', async () => {
      const { page } = browser;
      program = await startProgram({ linuxFixture: 'intel-laptop' });
      await page.goto(`${program.url}/storage`);
      const drive = page.locator('.drive-block').first();
      await drive.waitFor();
      for (const label of ['Total Written', 'Health Status', 'Available Spare']) {
        expect(await statValue(page, label).first().textContent()).toBe('N/A');
      }
      expect(await drive.locator('.drive-health').count()).toBe(0);
      await expect.poll(() => page.locator('.connection-indicator').getAttribute('data-state')).toBe('live');
      await saveScreenshot(page, 'truthful-storage');
    });

    it.each([360, 390])('fits every page into %i px without sideways scrolling or overlap', async (width) => {
      program = await startProgram({ linuxFixture: 'amd-desktop' });
      const phone = await launchBrowser({ width, height: 844 });
      try {
        for (const path of PAGES) {
          await phone.page.goto(`${program.url}${path}`);
          await phone.page.locator('.app-header h1').waitFor();
          await phone.page.waitForTimeout(1500);
          expect(await overflows(phone.page), path).toEqual([]);
        }
        await phone.page.goto(`${program.url}/cooling`);
        await phone.page.locator('.fan-gauges .ring-gauge').first().waitFor();
        const tops = await phone.page
          .locator('.fan-gauges .ring-gauge')
          .evaluateAll((gauges) => gauges.slice(0, 2).map((gauge) => gauge.getBoundingClientRect().top));
        expect(tops[0]).toBe(tops[1]);
        await saveScreenshot(phone.page, `truthful-cooling-${width}`);

        await phone.page.getByRole('button', { name: /menu|navigation/i }).click();
        const toggle = await phone.page.locator('.sidebar-toggle').boundingBox();
        const logo = await phone.page.locator('.sidebar-logo').boundingBox();
        expect(logo && toggle && logo.y >= toggle.y + toggle.height).toBe(true);
        await saveScreenshot(phone.page, `truthful-drawer-${width}`);
      } finally {
        await phone.close();
      }
    });
  });

  describe('with the fake bridge', () => {
    let browser: BrowserSession;
    let page: Page;
    beforeAll(async () => {
      browser = await launchBrowser();
      page = browser.page;
    });
    afterAll(async () => browser?.close());
    const indicator = () => page.locator('.connection-indicator');

    it('says the bridge is lost while it is relaunched, and live again after', async () => {
      // Readings for a few seconds, then the socket closes; the relaunch plays it again.
      program = await startProgram({
        scenario: ['connect', 'discovery', 'readings 8 500', 'sleep 1000', 'close', 'sleep 1000'].join('\n'),
      });
      await page.goto(`${program.url}/`);
      await expect.poll(() => indicator().getAttribute('data-state'), { timeout: 15_000 }).toBe('live');
      expect(await indicator().textContent()).toBe('Live sensors');
      await page.locator('.connection-indicator[data-state="lost"]').waitFor({ timeout: 15_000 });
      expect(await indicator().textContent()).toBe('Bridge lost, restarting');
      await page.locator('.connection-indicator[data-state="live"]').waitFor({ timeout: 15_000 });
    });

    it('shows "N/A" for the figures of a GPU that reports only its temperature and fan', async () => {
      program = await startProgram({ scenario: 'connect\ndiscovery\nreadings forever 500' });
      await page.goto(`${program.url}/gpu`);
      await expect.poll(() => statValue(page, 'GPU Temp').textContent()).toMatch(/°C$/);
      for (const label of ['GPU Load', 'VRAM Load', 'GPU Power', 'Core Clock', 'VRAM Clock'])
        expect(await statValue(page, label).textContent(), label).toBe('N/A');
      expect(await page.locator('.stat-card-no-sensor').count()).toBe(5);
      expect(await page.locator('.trend-panel-title').allTextContents()).toEqual(['GPU Core Trend (Last 2 Min)']);
      await saveScreenshot(page, 'truthful-gpu');

      // Settings starts no live source; the indicator asks the back end itself.
      await page.goto(`${program.url}/settings`);
      await expect.poll(() => indicator().getAttribute('data-state')).toBe('live');
    });

    it('says CPU-only mode when the bridge may not start', async () => {
      program = await startProgram({ scenario: 'connect\ndiscovery\nreadings forever 500', elevateBridge: true });
      await page.goto(`${program.url}/`);
      await expect.poll(() => indicator().getAttribute('data-state'), { timeout: 15_000 }).toBe('cpu-only');
      expect(await indicator().textContent()).toBe('CPU-only mode');
    });

    it('shows why the bridge stopped during its scan, and Retry brings the sensors', async () => {
      program = await startProgram({ scenario: 'connect\nheartbeat\nerror no supported hardware found\nsleep 500' });
      await page.goto(`${program.url}/`);
      const reason = page.getByTestId('bridge-stop-reason');
      await reason.waitFor({ timeout: 15_000 });
      expect(await reason.textContent()).toBe('no supported hardware found');
      expect(await indicator().textContent()).toBe('Bridge stopped');
      await saveScreenshot(page, 'truthful-stopped');

      await page.goto(`${program.url}/diagnostics`);
      const item = (label: string) => page.locator('.bridge-item', { hasText: label }).locator('dd');
      await expect.poll(() => item('Health').textContent()).toBe('Stopped During Scan');
      expect(await item('Status').textContent()).toBe('Not Running');
      expect(await item('Bridge Path').textContent()).toMatch(/Calidra\.SensorBridge$/);

      await program.setScenario('connect\nheartbeat\ndiscovery\nreadings forever 500');
      await page.goto(`${program.url}/`);
      await page.getByRole('button', { name: 'Retry' }).click();
      await expect.poll(() => statValue(page, 'Active Sensors').textContent(), { timeout: 20_000 }).toBe('11');
      expect(await indicator().textContent()).toBe('Live sensors');
    });
  });
});
