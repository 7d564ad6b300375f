// A rule on a fan, set from its card's menu in the real program: when the
// fake bridge stops that fan, the page raises a critical alert, attempts a desktop
// notification and logs the event.
import { readFile } from 'node:fs/promises';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser, type BrowserSession } from './harness/browser';
import { PROGRAM_LOCATION, programBuilt, startProgram, type RunningProgram } from './harness/calidraProgram';
import { saveScreenshot } from './harness/pageTools';

const built = programBuilt();
if (!built) console.warn(`Skipping the alert rule test: ${PROGRAM_LOCATION} is not built`);

const STOPPED_FAN = '{"type":"readings","readings":[{"sensorId":"mb-fan-cpu","value":0,"sensorType":"Fan"}]}';

// Ten seconds of ordinary readings, then the CPU fan stops for five minutes.
const SCENARIO = [
  'connect',
  'heartbeat',
  'discovery',
  'readings 20 500',
  ...Array.from({ length: 600 }, () => [`send ${STOPPED_FAN}`, 'sleep 500']).flat(),
].join('\n');

/** A phone-sized window, once the drawer has settled after the resize. */
async function phoneWidth(page: Page) {
  await page.setViewportSize({ width: 390, height: 844 });
  await page.waitForTimeout(800);
}

/** Notifications the page asked for, kept across loads of the page in this tab. */
function recordNotifications(page: Page) {
  return page.addInitScript(() => {
    // Called with `new` by the page; a plain function serves as the constructor.
    function record(title: string, options: { body?: string } = {}) {
      const shown = JSON.parse(sessionStorage.getItem('shown-notifications') ?? '[]') as string[];
      sessionStorage.setItem('shown-notifications', JSON.stringify([...shown, `${title} | ${options.body ?? ''}`]));
    }
    const RecordedNotification = Object.assign(record, {
      permission: 'granted',
      requestPermission: () => Promise.resolve('granted'),
    });
    Object.defineProperty(window, 'Notification', { value: RecordedNotification });
  });
}

describe.runIf(built)('an alert rule on a fan', () => {
  let browser: BrowserSession;
  let program: RunningProgram;

  beforeAll(async () => {
    browser = await launchBrowser({ width: 1440, height: 900 });
    // Its own PID namespace: another program's sweep for stale bridges must not end this
    // one's fake bridge halfway through the scenario.
    program = await startProgram({ scenario: SCENARIO, ownPidNamespace: true });
    await recordNotifications(browser.page);
  });

  afterAll(async () => {
    await program?.close();
    await browser?.close();
  });

  it('set from its card, raises a critical alert, a notification and a log row when the fan stops', async () => {
    const { page } = browser;
    await page.goto(`${program.url}/`);
    await page.getByRole('button', { name: 'Actions for CPU Fan' }).click();
    await page.getByRole('menuitem', { name: 'Set limits…' }).click();
    const dialog = page.getByRole('dialog', { name: 'Limits for CPU Fan' });
    await expect
      .poll(() => dialog.getByTestId('rule-editor-range').textContent())
      .toMatch(/^(Last hour|Since this page opened): \d+ RPM – \d+ RPM$/);
    await dialog.getByLabel('Low critical').fill('300');
    await dialog.getByLabel('Low critical').press('Enter');
    await saveScreenshot(page, 'rule-editor-1440');
    await phoneWidth(page);
    await saveScreenshot(page, 'rule-editor-390');
    await dialog.getByRole('button', { name: 'Done' }).click();
    await page.setViewportSize({ width: 1440, height: 900 });

    // The Sensors table shows the same rule on the fan's row.
    await page.goto(`${program.url}/sensors`);
    const limits = page.getByRole('button', { name: 'Set limits for CPU Fan' });
    await expect.poll(() => limits.locator('.sensor-table-limits-text').textContent()).toBe('▼ – / 300 RPM');
    await saveScreenshot(page, 'sensors-limits-1440');
    await phoneWidth(page);
    await saveScreenshot(page, 'sensors-limits-390');
    await page.setViewportSize({ width: 1440, height: 900 });

    await page.goto(`${program.url}/alerts`);
    const card = page.getByRole('article', { name: 'CPU Fan' });
    await card.waitFor({ timeout: 30_000 });
    expect(await card.locator('.alert-level-badge').textContent()).toBe('CRITICAL');
    expect(await card.getByText('/ Limit: ▼ 300 RPM').count()).toBe(1);
    const row = page.locator('.event-log-table tbody tr', { hasText: 'CPU Fan' }).first();
    expect(await row.locator('td').allTextContents()).toEqual([
      expect.any(String),
      'CPU Fan',
      'Critical raised',
      '0 RPM',
      '▼ 300 RPM',
      '—',
      '—',
    ]);
    const shown = await page.evaluate(() => sessionStorage.getItem('shown-notifications'));
    expect(JSON.parse(shown ?? '[]')).toContain(
      'CPU Fan: critical low fan speed | 0 RPM fell to the critical low limit of 300 RPM',
    );
    await saveScreenshot(page, 'alerts-fan-1440');

    // The browser shell hands the CSV back and the page downloads it.
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'Export CSV' }).click(),
    ]);
    expect(download.suggestedFilename()).toBe('calidra-alerts.csv');
    const csv = await readFile((await download.path()) as string, 'utf8');
    expect(csv).toMatch(/^time,sensor,sensor id,event,level,side,value,limit,unit,lasted \(s\),peak\r\n/);
    expect(csv).toMatch(/,CPU Fan,mb-fan-cpu,raised,critical,below,0,300,RPM,,\r\n/);
    await phoneWidth(page);
    await saveScreenshot(page, 'alerts-fan-390');
  });
});
