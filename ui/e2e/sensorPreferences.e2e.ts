// Renaming, hiding and pinning sensors from their cards, in the real program fed by the fake
// bridge: the choices are kept with the other preferences and survive a reload.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser, type BrowserSession } from './harness/browser';
import { PROGRAM_LOCATION, programBuilt, startProgram, type RunningProgram } from './harness/calidraProgram';
import { saveScreenshot, statValue } from './harness/pageTools';

const LIVE = ['connect', 'heartbeat', 'discovery', 'readings forever 500'].join('\n');

const built = programBuilt();
if (!built) console.warn(`Skipping the sensor preferences test: ${PROGRAM_LOCATION} is not built`);

describe.runIf(built)('sensor labels, hiding and pinning', () => {
  let browser: BrowserSession;
  let page: Page;
  let program: RunningProgram;

  beforeAll(async () => {
    browser = await launchBrowser({ width: 1440, height: 900 });
    page = browser.page;
    program = await startProgram({ scenario: LIVE });
  });

  afterAll(async () => {
    await program?.close();
    await browser?.close();
  });

  const cardNames = () => page.locator('.sensor-card-name').allTextContents();
  const section = (heading: string) =>
    page.locator('.sensor-section', { has: page.getByRole('heading', { name: heading }) });
  const menuOf = (name: string) => page.getByRole('button', { name: `Actions for ${name}`, exact: true });

  it('renames one sensor and hides another from their cards, and both survive a reload', async () => {
    await page.goto(`${program.url}/`);
    await expect.poll(() => statValue(page, 'Active Sensors').textContent()).toBe('11');

    await menuOf('Composite Temperature').click();
    await page.getByRole('menuitem', { name: 'Rename…' }).click();
    const field = page.getByRole('textbox', { name: 'Name' });
    await field.fill('Boot drive');
    await saveScreenshot(page, 'sensor-rename-1440');
    await field.press('Enter');
    await expect
      .poll(() => section('💾 Storage').locator('.sensor-card-name').allTextContents())
      .toEqual(['Boot drive']);

    await menuOf('Boot drive').click();
    await page.getByRole('menuitem', { name: 'Pin' }).click();
    await menuOf('CPU Fan').click();
    await saveScreenshot(page, 'sensor-menu-1440');
    await page.getByRole('menuitem', { name: 'Hide' }).click();
    await expect.poll(() => statValue(page, 'Active Sensors').textContent()).toBe('10');

    await page.reload();
    await expect.poll(() => statValue(page, 'Active Sensors').textContent()).toBe('10');
    const names = await cardNames();
    expect(names).toContain('Boot drive');
    expect(names).not.toContain('CPU Fan');
    expect(names).not.toContain('Composite Temperature');
    expect(await page.locator('h2.section-heading').allTextContents()).toEqual(['Pinned', '🔲 CPU', '🎮 GPU']);
    expect(await section('Pinned').locator('.sensor-card-hardware').textContent()).toContain('Composite Temperature');
    await page.getByText('10/10 sensors online').waitFor();
    await saveScreenshot(page, 'sensor-pinned-1440');

    await page.goto(`${program.url}/sensors`);
    const row = page.getByRole('row', { name: /Boot drive/ });
    await expect.poll(() => row.locator('th').textContent()).toBe('Boot driveComposite Temperature');
    expect(await page.getByRole('row', { name: /CPU Fan/ }).count()).toBe(0);
    await page.goto(`${program.url}/settings`);
    await expect.poll(() => page.locator('.hidden-sensor-name').allTextContents()).toEqual(['CPU Fan']);
  });

  it('fits the menu, the dialog and the pinned section at phone width', async () => {
    await page.setViewportSize({ width: 390, height: 844 });
    await page.goto(`${program.url}/`);
    await section('Pinned').waitFor();
    await expect.poll(() => statValue(page, 'Active Sensors').textContent()).toBe('10');
    await saveScreenshot(page, 'sensor-pinned-390');
    await menuOf('Boot drive').click();
    const menu = page.getByRole('menu');
    const box = await menu.boundingBox();
    expect(box && box.x >= 0 && box.x + box.width <= 390).toBe(true);
    await saveScreenshot(page, 'sensor-menu-390');
    // "Set limits…" comes first; "Rename…" is the next item.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog', { name: 'Rename sensor' });
    const dialogBox = await dialog.boundingBox();
    expect(dialogBox && dialogBox.x >= 0 && dialogBox.x + dialogBox.width <= 390).toBe(true);
    await saveScreenshot(page, 'sensor-rename-390');
    await page.keyboard.press('Escape');
    await expect.poll(() => dialog.count()).toBe(0);
    expect(await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth)).toBe(
      0,
    );
  });
});
