// The Sensors page and the recorded history of the real program, fed by the real Linux
// bridge reading a captured desktop machine.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser, type BrowserSession } from './harness/browser';
import { PROGRAM_LOCATION, programBuilt, startProgram } from './harness/calidraProgram';
import { saveScreenshot } from './harness/pageTools';
import type { RunningApp } from './harness/runningApp';

const built = programBuilt();
if (!built) console.warn(`Skipping the Sensors page test: ${PROGRAM_LOCATION} is not built`);

type Point = [number, number, number, number];

describe.runIf(built)('the Sensors page and the recorded history', () => {
  let browser: BrowserSession;
  let program: RunningApp;

  beforeAll(async () => {
    browser = await launchBrowser({ width: 1440, height: 900 });
    // Its own PID namespace, so that another program's sweep for stale bridges cannot end its bridge.
    program = await startProgram({ linuxFixture: 'amd-desktop', ownPidNamespace: true });
  });

  afterAll(async () => {
    await program?.close();
    await browser?.close();
  });

  const rowNames = () => browser.page.locator('.sensor-table tbody th').allTextContents();

  it('lists every sensor with its figures, sorts, filters and resets', async () => {
    const { page } = browser;
    await page.goto(`${program.url}/sensors`);
    expect(await page.getByRole('heading', { level: 1 }).textContent()).toBe('Sensors');
    await expect.poll(async () => (await rowNames()).length).toBeGreaterThan(5);
    await expect.poll(() => page.locator('.sensor-table tbody td.numeric').first().textContent()).not.toBe('—');

    const names = await rowNames();
    await page.getByRole('button', { name: 'Name', exact: false }).first().click();
    expect(await rowNames()).toEqual([...names].reverse());

    const firstName = names[0] as string;
    await page.getByRole('searchbox', { name: 'Filter sensors' }).fill(firstName);
    expect(await rowNames()).toContain(firstName);
    expect((await rowNames()).length).toBeLessThan(names.length);
    await page.getByRole('searchbox', { name: 'Filter sensors' }).fill('');
    await saveScreenshot(page, 'sensors-1440');

    await page.getByRole('button', { name: 'Reset Min/Max' }).click();
    await expect.poll(() => page.locator('.sensor-table tbody td.numeric').first().textContent()).toBe('—');

    await page.setViewportSize({ width: 390, height: 844 });
    await expect
      .poll(() => page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth))
      .toBe(0);
    await saveScreenshot(page, 'sensors-390');
    await page.setViewportSize({ width: 1440, height: 900 });
  });

  it('keeps the history across a reload and exports it as CSV', async () => {
    const { page } = browser;
    await page.goto(`${program.url}/`);
    const id = await page.evaluate(async () => {
      const sensors = (await window.calidraShell?.invoke('get_sensors', {})) as { id: string; sensorType: string }[];
      return sensors.find((sensor) => sensor.sensorType === 'temperature')?.id ?? '';
    });
    const history = () =>
      page.evaluate(
        async (sensorId) =>
          (await window.calidraShell?.invoke('get_history', {
            sensorIds: [sensorId],
            from: Date.now() - 15 * 60_000,
            to: Date.now() + 1000,
            maxPoints: 900,
          })) as Record<string, Point[]>,
        id,
      );
    await expect.poll(async () => (await history())[id]?.length ?? 0, { timeout: 10_000 }).toBeGreaterThan(2);
    await page.reload();
    const recorded = (await history())[id] as Point[];
    expect(recorded.length).toBeGreaterThan(2);
    expect(recorded.every(([, min, mean, max]) => min <= mean && mean <= max)).toBe(true);

    const exported = await page.evaluate(
      async (sensorId) =>
        (await window.calidraShell?.invoke('export_history_csv', {
          sensorIds: [sensorId],
          from: Date.now() - 15 * 60_000,
          to: Date.now() + 1000,
        })) as { fileName: string; csv: string },
      id,
    );
    const lines = exported.csv.trim().split('\r\n');
    expect(lines[0]).toMatch(/^time,.+ \(°C\)$/);
    expect(lines.length).toBeGreaterThan(2);
    // One column, or min, mean and max where a second happened to catch two readings.
    expect(lines[1]).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z(,\d+(\.\d+)?)+$/);
    expect(lines[1]?.split(',')).toHaveLength(lines[0]?.split(',').length ?? 0);
  });
});
