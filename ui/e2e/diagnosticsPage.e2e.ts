// The Diagnostics page: in a plain browser, where no back end answers, and in the
// program's browser shell, fed by the fake sensor bridge.
import type { Page, Request } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser, type BrowserSession } from './harness/browser';
import { serveBuiltUi } from './harness/builtUi';
import { PROGRAM_LOCATION, programBuilt, startProgram } from './harness/calidraProgram';
import { saveScreenshot } from './harness/pageTools';
import type { RunningApp } from './harness/runningApp';

// A batch that reports only the two temperatures, so the bridge's other nine sensors count
// as ignored; one undecodable line; then the batch again, once a second for half a minute,
// so the bridge stays connected while the test looks.
const PARTIAL_BATCH = JSON.stringify({
  type: 'readings',
  readings: [
    { sensorId: 'cpu-temp-package', value: 55.0, sensorType: 'Temperature' },
    { sensorId: 'gpu-temp-core', value: 48.5, sensorType: 'Temperature' },
  ],
});
const PARTIAL_READINGS = [
  'connect',
  'heartbeat',
  'discovery',
  `send ${PARTIAL_BATCH}`,
  'send this is not json',
  ...Array(30).fill(`send ${PARTIAL_BATCH}\nsleep 1000`),
].join('\n');

let browser: BrowserSession;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
  page = browser.page;
});

afterAll(async () => {
  await browser?.close();
});

/** What the Sensor Bridge card shows under `label`. */
const item = (label: string) =>
  page.locator('.bridge-item', { has: page.getByText(label, { exact: true }) }).locator('dd');

describe('the Diagnostics page in a plain browser', () => {
  let app: RunningApp;
  beforeAll(async () => void (app = await serveBuiltUi()));
  afterAll(async () => app?.close());

  it('shows only why it has nothing to show, and asks nothing', async () => {
    const asked: string[] = [];
    const onRequest = (request: Request) => void (request.url().includes('/api/') && asked.push(request.url()));
    page.on('request', onRequest);
    await page.goto(`${app.url}/diagnostics`);
    await page.getByText(/Diagnostics only available in desktop app\.$/).waitFor();
    // A refresh would have come by now.
    await page.waitForTimeout(2500);
    page.off('request', onRequest);
    expect(await page.locator('.app-content .glass-card').count()).toBe(1);
    expect(await page.getByText('Loading diagnostics...').count()).toBe(0);
    expect(await page.locator('.bridge-grid').count()).toBe(0);
    expect(asked).toEqual([]);
  });
});

const built = programBuilt();
if (!built) console.warn(`Skipping the browser-shell Diagnostics test: ${PROGRAM_LOCATION} is not built`);

describe.runIf(built)('the Diagnostics page in the browser shell, with the fake bridge', () => {
  let program: RunningApp;
  beforeAll(async () => void (program = await startProgram({ scenario: PARTIAL_READINGS })));
  afterAll(async () => program?.close());

  it('shows the counts, the hardware, the sensors left out and the undecodable line', async () => {
    await page.goto(`${program.url}/diagnostics`);
    await expect.poll(() => item('Active Sensors').textContent()).toBe('11');
    expect(await item('Status').textContent()).toBe('Running');
    expect(await item('Connection').textContent()).toBe('Connected');
    expect(await item('Raw Discovered').textContent()).toBe('11');
    expect(await item('Parsed Temperatures').textContent()).toBe('3');
    expect(await item('Bridge Path').textContent()).toMatch(/\/Calidra\.SensorBridge$/);
    await expect.poll(() => item('JSON Parse Errors').textContent()).toBe('1');
    expect(await page.getByRole('region', { name: 'Error Log' }).textContent()).toContain('JSON parse error');

    const hardware = page.getByRole('region', { name: 'Detected Hardware (4)' });
    expect(await hardware.getByRole('listitem').allTextContents()).toEqual([
      'Fake CPU (Cpu)',
      'Fake GPU (GpuNvidia)',
      'Fake NVMe SSD (Storage)',
      'Fake Board (Motherboard)',
    ]);
    const ignored = page.getByRole('region', { name: 'Ignored / Filtered Sensors (9)' });
    expect(await ignored.getByText('[Storage] Composite Temperature (nvme-temp-composite)').count()).toBe(1);
    expect(await page.getByRole('region', { name: 'All Sensors (11)' }).getByRole('listitem').count()).toBe(11);

    // Asked again every 2 s, each tick counted.
    await expect.poll(() => item('Last Refresh').textContent(), { timeout: 10_000 }).toMatch(/Poll #[2-9]$/);
    await saveScreenshot(page, 'shell-diagnostics');
  });
});
