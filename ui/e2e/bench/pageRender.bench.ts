// What live data costs the pages in headless Chromium, on the road real data takes: the
// program in its browser shell, fed by the fake sensor bridge playing 300 sensors.
//   - Dashboard, a batch every 250 ms: main-thread time from a batch's arrival to the next
//     rendered frame (target: 95th percentile under 4 ms);
//   - JavaScript heap after 900 batches, once garbage is collected (target: under 80 MB);
//   - Charts page with four sensors of 900 history entries each: the same per batch
//     (target: under 8 ms).
// Run `npm run bench:e2e` after building the page and then the program (the program embeds
// the page); figures go to the console and to e2e/results/page-render.json. Not a test: it
// asserts nothing.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { BATCH_MARK_PREFIX, batchesDelivered, markBatches } from '../harness/batchMarks';
import { launchBrowser } from '../harness/browser';
import { programBuilt, startProgram } from '../harness/calidraProgram';
import { batchCosts, percentile, type BatchCost } from '../harness/frameCosts';
import { RESULTS_DIR } from '../harness/paths';
import { syntheticScenario } from '../harness/syntheticBridge';
import { startTracing } from '../harness/trace';

const SENSOR_COUNT = 300;
const INTERVAL_MS = 250;
const HISTORY_BATCHES = 900;
const WARMUP_BATCHES = 20;
const DASHBOARD_BATCHES = 120;
const CHARTS_BATCHES = 60;
// Between the measured stretches the batches come faster, to fill the history sooner, but
// slowly enough for the page to keep up with the shell's bounded event queue.
const FILL_INTERVAL_MS = 60;
// Time for the Charts page to open and its sensors to be picked, in batches.
const CHARTS_SETUP_BATCHES = 60;
const CHARTED_SENSORS = ['Sensor 0', 'Sensor 1', 'Sensor 2', 'Sensor 3'];
const SETTLE_MS = 10_000;
const WAIT_MS = 180_000;

function summary(costs: readonly BatchCost[]) {
  const figures = (values: number[]) => ({
    p50: percentile(values, 0.5),
    p95: percentile(values, 0.95),
    max: Math.max(...values),
  });
  return {
    batches: costs.length,
    busyMs: figures(costs.map((c) => c.busy)),
    latencyMs: figures(costs.map((c) => c.latency)),
  };
}

/** Costs of the batches delivered while the page goes from `from` to `to` batches in all. */
async function measure(page: Page, from: number, to: number) {
  await batchesDelivered(page, from, WAIT_MS);
  const recording = await startTracing(page);
  await batchesDelivered(page, to, WAIT_MS);
  return summary(batchCosts(await recording.stop(), BATCH_MARK_PREFIX));
}

async function usedHeapMb(page: Page): Promise<number> {
  const session = await page.context().newCDPSession(page);
  await session.send('HeapProfiler.collectGarbage');
  const { usedSize } = await session.send('Runtime.getHeapUsage');
  await session.detach();
  return usedSize / (1024 * 1024);
}

if (!programBuilt()) throw new Error('Build the page, then the targets calidra and fake_sensor_bridge, first');
const dashboardEnd = WARMUP_BATCHES + DASHBOARD_BATCHES;
const chartsBatches = CHARTS_SETUP_BATCHES + WARMUP_BATCHES + CHARTS_BATCHES;
const program = await startProgram({
  scenario: syntheticScenario(SENSOR_COUNT, SETTLE_MS, [
    { count: dashboardEnd, intervalMs: INTERVAL_MS },
    { count: HISTORY_BATCHES - dashboardEnd, intervalMs: FILL_INTERVAL_MS },
    { count: chartsBatches, intervalMs: INTERVAL_MS },
  ]),
});
const browser = await launchBrowser();
try {
  const { page } = browser;
  await markBatches(page);
  await page.goto(`${program.url}/`);
  await page
    .locator('.sensor-card')
    .nth(SENSOR_COUNT - 1)
    .waitFor({ timeout: SETTLE_MS });

  const dashboard = await measure(page, WARMUP_BATCHES, dashboardEnd);
  await batchesDelivered(page, HISTORY_BATCHES, WAIT_MS);
  const heapMb = await usedHeapMb(page);

  await page.getByRole('link', { name: 'Charts' }).click();
  for (const name of CHARTED_SENSORS) await page.getByRole('button', { name, exact: true }).click();
  await page.locator('.history-chart canvas').first().waitFor();
  const delivered = await page.evaluate(() => (window as unknown as { batchesDelivered: number }).batchesDelivered);
  const charts = await measure(page, delivered + WARMUP_BATCHES, delivered + WARMUP_BATCHES + CHARTS_BATCHES);

  const results = { sensors: SENSOR_COUNT, intervalMs: INTERVAL_MS, dashboard, heapMbAfter900Batches: heapMb, charts };
  await mkdir(RESULTS_DIR, { recursive: true });
  await writeFile(join(RESULTS_DIR, 'page-render.json'), `${JSON.stringify(results, null, 2)}\n`);
  const line = (label: string, s: ReturnType<typeof summary>, target: string) =>
    `${label}: busy p50 ${s.busyMs.p50.toFixed(2)} ms, p95 ${s.busyMs.p95.toFixed(2)} ms, max ${s.busyMs.max.toFixed(2)} ms` +
    ` (target ${target}); latency p50 ${s.latencyMs.p50.toFixed(1)} ms; ${s.batches} batches`;
  console.log(line('Dashboard, 300 sensors', dashboard, 'p95 < 4 ms'));
  console.log(`JS heap after ${HISTORY_BATCHES} batches: ${heapMb.toFixed(1)} MB (target < 80 MB)`);
  console.log(line('Charts, 4 x 900 entries', charts, '< 8 ms'));
} finally {
  await browser.close();
  await program.close();
}
