// The real program in its browser shell, fed by the fake sensor bridge: the page takes the
// back end's road (commands and events) instead of the demo simulator.
import { existsSync, readdirSync } from 'node:fs';
import { connect, type Socket } from 'node:net';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser, type BrowserSession } from './harness/browser';
import { PROGRAM_LOCATION, programBuilt, startProgram, type RunningProgram } from './harness/calidraProgram';
import { serveCrossSitePage } from './harness/crossSitePage';
import { saveScreenshot, statValue } from './harness/pageTools';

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
  let program: RunningProgram | undefined;
  // What the browser reports of the shell's Content-Security-Policy: anything the page
  // would run or load against it.
  let policyViolations: string[] = [];

  beforeAll(async () => {
    browser = await launchBrowser();
    page = browser.page;
    page.on('console', (message) => {
      if (message.text().includes('Content Security Policy')) policyViolations.push(message.text());
    });
  });

  afterEach(async () => {
    await program?.close();
    program = undefined;
    const violations = policyViolations;
    policyViolations = [];
    expect(violations).toEqual([]);
  });

  afterAll(async () => {
    await browser?.close();
  });

  const section = (heading: string) =>
    page.locator('.sensor-section', { has: page.getByRole('heading', { name: heading }) });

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
    expect(await section('💾 Storage').locator('.sensor-card-name').allTextContents()).toEqual([
      'Composite Temperature',
    ]);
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

  it('says on screen and in the log when the page cannot load, instead of staying empty', async () => {
    program = await startProgram({ scenario: LIVE });
    const broken = await browser.context.newPage();
    try {
      // As the chart library did under the "C" locale: it throws while its module loads.
      await broken.addInitScript(() => {
        Intl.NumberFormat = function () {
          throw new RangeError('no number formats here');
        } as unknown as typeof Intl.NumberFormat;
      });
      await broken.goto(`${program.url}/`);
      const fault = broken.getByRole('alert');
      await fault.waitFor();
      expect(await fault.textContent()).toContain('RangeError: no number formats here');
      await broken.getByRole('button', { name: 'Reload' }).waitFor();
      await saveScreenshot(broken, 'shell-page-fault');
      const logged = () => program?.log().match(/^\[UI\] .*$/gm) ?? [];
      await expect.poll(logged).toEqual(['[UI] The page could not be loaded: RangeError: no number formats here']);
    } finally {
      await broken.close();
    }
  });

  it('works in token mode, where the token moves from the address to a cookie of its port', async () => {
    program = await startProgram({ scenario: LIVE, bind: '0.0.0.0' });
    expect(program.address).toMatch(/\/\?token=[0-9a-f]{64}$/);
    await page.goto(program.address);
    expect(page.url()).toBe(`${program.url}/`);
    await expect.poll(() => statValue(page, 'Active Sensors').textContent()).toBe('11');
    const cookies = await browser.context.cookies(program.url);
    expect(cookies.map((cookie) => cookie.name)).toEqual([`calidra_token_${new URL(program.url).port}`]);
    // Every page, under the shell's Content-Security-Policy (afterEach checks for violations).
    for (const name of ['CPU', 'GPU', 'Storage', 'Cooling', 'Charts', 'Alerts', 'Diagnostics', 'Settings']) {
      const link = page.getByRole('link', { name, exact: true });
      const path = await link.getAttribute('href');
      await link.click();
      await page.waitForURL(`${program.url}${path}`);
      await expect.poll(() => page.locator('main').textContent()).not.toBe('');
    }
    await page.getByRole('link', { name: 'CPU', exact: true }).click();
    await page.reload();
    await expect.poll(() => statValue(page, 'Package Power').textContent()).toMatch(/ W$/);
    await saveScreenshot(page, 'shell-token-mode-cpu');
  });

  it("runs no command for another site's page, while the page's own commands run", async () => {
    program = await startProgram({ scenario: LIVE });
    const autostart = join(program.configHome, 'autostart');
    const entries = () => (existsSync(autostart) ? readdirSync(autostart) : []);
    const attacker = await serveCrossSitePage(program.url);
    try {
      await page.goto(attacker.url);
      await page.waitForFunction(() => document.title === 'done');
    } finally {
      await attacker.close();
    }
    expect(entries()).toEqual([]);
    expect(program.log()).toContain(`[SHELL] Refused a request from ${attacker.url}`);
    // The form's answer, the shell's refusal, may not even be shown in the other site's frame.
    expect(policyViolations).toEqual([
      expect.stringContaining('violates the following Content Security Policy directive: "frame-ancestors \'none\'"'),
    ]);
    policyViolations = [];

    await page.goto(`${program.url}/`);
    await expect.poll(() => statValue(page, 'Active Sensors').textContent()).toBe('11');
    const enabled = await page.evaluate(() =>
      (window as unknown as { calidraShell: { invoke(c: string, a: object): Promise<unknown> } }).calidraShell.invoke(
        'set_launch_on_startup',
        { enabled: true },
      ),
    );
    expect(enabled).toBe(true);
    expect(entries()).toHaveLength(1);
  });

  it('serves the page and relaunches the bridge with 1,100 idle connections at a limit of 1,024 descriptors', async () => {
    // The bridge goes away after a few seconds; the program relaunches it while the
    // connections are held.
    const scenario = ['connect', 'heartbeat', 'discovery', 'readings 8 500', 'sleep 100', 'close'].join('\n');
    const running = await startProgram({ scenario, descriptorLimit: 1024 });
    program = running;
    const port = Number(new URL(running.url).port);
    const sockets = new Set<Socket>();
    let holding = true;
    // Each connection the shell closes comes back, as a client that keeps reconnecting would.
    const open = () => {
      const socket = connect(port, '127.0.0.1');
      socket.on('error', () => {});
      socket.on('close', () => {
        sockets.delete(socket);
        if (holding) setTimeout(open, 100);
      });
      sockets.add(socket);
    };
    try {
      for (let i = 0; i < 1100; i++) open();
      const connectedBridges = () => running.log().split('[BRIDGE] Bridge connected from').length - 1;
      await expect.poll(connectedBridges, { timeout: 30_000, interval: 250 }).toBe(2);
      await page.goto(`${running.url}/`);
      await expect.poll(() => statValue(page, 'Active Sensors').textContent()).toBe('11');
      expect(running.log()).not.toContain('Too many open files');
      expect(running.log()).not.toContain('Bridge restart failed');
    } finally {
      holding = false;
      for (const socket of sockets) socket.destroy();
    }
  });
});
