// What live data costs the pages in headless Chromium, with 300 sensors delivered every
// 250 ms through a stand-in for the desktop shell (the road the real shell takes):
//   - Dashboard: main-thread time from a batch's arrival to the painted frame (target: 95th
//     percentile under 4 ms);
//   - JavaScript heap after 900 batches, once garbage is collected (target: under 80 MB);
//   - Charts page with four sensors of 900 history entries each: the same per batch
//     (target: under 8 ms).
// Run with `npm run bench:e2e` after `npm run build`; figures go to the console and to
// e2e/results/page-render.json. Not a test: it asserts nothing.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { launchBrowser } from '../harness/browser';
import { serveBuiltUi } from '../harness/builtUi';
import { batchCosts, percentile, type BatchCost } from '../harness/frameCosts';
import { RESULTS_DIR } from '../harness/paths';
import { installSyntheticShell, runBatches, syntheticSensors } from '../harness/syntheticShell';
import { startTracing } from '../harness/trace';

const SENSOR_COUNT = 300;
const INTERVAL_MS = 250;
const TOTAL_BATCHES = 900;
const WARMUP_BATCHES = 20;
const DASHBOARD_BATCHES = 120;
const CHARTS_BATCHES = 60;
const CHARTED_SENSORS = ['Sensor 0', 'Sensor 1', 'Sensor 2', 'Sensor 3'];

async function measure(page: Page, name: string, count: number): Promise<BatchCost[]> {
  const recording = await startTracing(page);
  await runBatches(page, { count, intervalMs: INTERVAL_MS, markPrefix: `${name}:` });
  return batchCosts(await recording.stop(), `${name}:`);
}

function summary(costs: readonly BatchCost[]) {
  const figures = (values: number[]) => ({
    p50: percentile(values, 0.5),
    p95: percentile(values, 0.95),
    max: Math.max(...values),
  });
  return { batches: costs.length, busyMs: figures(costs.map((c) => c.busy)), latencyMs: figures(costs.map((c) => c.latency)) };
}

async function usedHeapMb(page: Page): Promise<number> {
  const session = await page.context().newCDPSession(page);
  await session.send('HeapProfiler.collectGarbage');
  const { usedSize } = await session.send('Runtime.getHeapUsage');
  await session.detach();
  return usedSize / (1024 * 1024);
}

const app = await serveBuiltUi();
const browser = await launchBrowser();
try {
  const { page } = browser;
  await installSyntheticShell(page, syntheticSensors(SENSOR_COUNT));
  await page.goto(`${app.url}/`);
  await page.locator('.sensor-card').nth(SENSOR_COUNT - 1).waitFor();

  await runBatches(page, { count: WARMUP_BATCHES, intervalMs: INTERVAL_MS });
  const dashboard = summary(await measure(page, 'dashboard', DASHBOARD_BATCHES));
  await runBatches(page, { count: TOTAL_BATCHES - WARMUP_BATCHES - DASHBOARD_BATCHES, intervalMs: 0 });
  const heapMb = await usedHeapMb(page);

  await page.getByRole('link', { name: 'Charts' }).click();
  for (const name of CHARTED_SENSORS) await page.getByRole('button', { name, exact: true }).click();
  await page.locator('.history-chart canvas').first().waitFor();
  await runBatches(page, { count: WARMUP_BATCHES, intervalMs: INTERVAL_MS });
  const charts = summary(await measure(page, 'charts', CHARTS_BATCHES));

  const results = { sensors: SENSOR_COUNT, intervalMs: INTERVAL_MS, dashboard, heapMbAfter900Batches: heapMb, charts };
  await mkdir(RESULTS_DIR, { recursive: true });
  await writeFile(join(RESULTS_DIR, 'page-render.json'), `${JSON.stringify(results, null, 2)}\n`);
  const line = (label: string, s: ReturnType<typeof summary>, target: string) =>
    `${label}: busy p50 ${s.busyMs.p50.toFixed(2)} ms, p95 ${s.busyMs.p95.toFixed(2)} ms, max ${s.busyMs.max.toFixed(2)} ms` +
    ` (target ${target}); latency p50 ${s.latencyMs.p50.toFixed(1)} ms; ${s.batches} batches`;
  console.log(line('Dashboard, 300 sensors', dashboard, 'p95 < 4 ms'));
  console.log(`JS heap after ${TOTAL_BATCHES} batches: ${heapMb.toFixed(1)} MB (target < 80 MB)`);
  console.log(line('Charts, 4 x 900 entries', charts, '< 8 ms'));
} finally {
  await browser.close();
  await app.close();
}
