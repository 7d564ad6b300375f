// The GPU page of the real program fed by the real Linux bridge, which reads a captured
// machine with an NVIDIA card through the stand-in NVML library the bridge's tests build.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser, type BrowserSession } from './harness/browser';
import { PROGRAM_LOCATION, SENSOR_BRIDGE_BUILD_DIR, programBuilt, startProgram } from './harness/calidraProgram';
import { saveScreenshot, statValue } from './harness/pageTools';
import type { RunningApp } from './harness/runningApp';

const MACHINE = fileURLToPath(new URL('../../sensor-bridge/tests/fixtures/gpu-workstation', import.meta.url));
const NVML_STAND_IN_DIR = join(SENSOR_BRIDGE_BUILD_DIR, 'nvml-stand-in');

const built = programBuilt() && existsSync(join(NVML_STAND_IN_DIR, 'libnvidia-ml.so.1'));
if (!built) console.warn(`Skipping the NVIDIA GPU page test: ${PROGRAM_LOCATION} or the NVML stand-in is not built`);

describe.runIf(built)('the GPU page with an NVIDIA card read through NVML', () => {
  let browser: BrowserSession;
  let program: RunningApp;

  beforeAll(async () => {
    browser = await launchBrowser();
    program = await startProgram({
      scenario: '',
      linuxBridgeEnvironment: {
        CALIDRA_SYSFS_ROOT: join(MACHINE, 'sys'),
        CALIDRA_PROCFS_ROOT: join(MACHINE, 'proc'),
        CALIDRA_NVML_DIR: NVML_STAND_IN_DIR,
        CALIDRA_NVML_STAND_IN_SCRIPT: join(MACHINE, 'nvml-stand-in.txt'),
      },
    });
  });

  afterAll(async () => {
    await program?.close();
    await browser?.close();
  });

  it("shows the card's temperature, loads, power and clocks", async () => {
    const { page } = browser;
    await page.goto(`${program.url}/gpu`);
    await page.getByRole('heading', { level: 2, name: 'NVIDIA GeForce RTX 4070 Ti' }).waitFor();
    // The bridge's first readings come a pass after its discovery.
    await expect.poll(() => statValue(page, 'GPU Temp').textContent(), { timeout: 10_000 }).toBe('61.0°C');
    expect(await statValue(page, 'GPU Load').textContent()).toBe('87.0%');
    expect(await statValue(page, 'VRAM Load').textContent()).toBe('42.0%');
    expect(await statValue(page, 'GPU Power').textContent()).toBe('231.5 W');
    expect(await statValue(page, 'Core Clock').textContent()).toBe('2.61 GHz');
    expect(await statValue(page, 'VRAM Clock').textContent()).toBe('10.50 GHz');
    expect(await page.locator('.trend-panel h3').allTextContents()).toEqual([
      'GPU Core Trend (Last 2 Min)',
      'GPU Core Load Trend (Last 2 Min)',
    ]);
    // The suspended card stays listed without readings; the Intel cards follow.
    expect(await page.locator('.sensor-card-name').first().textContent()).toBe('GPU Core');
    await saveScreenshot(page, 'nvidia-gpu');
  });
});
