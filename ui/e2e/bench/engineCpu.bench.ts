// What the page costs the machine it watches: the CPU of the web engine's own processes,
// with the back end's and the bridge's beside it, while the program shows a page fed by
// the fake sensor bridge. Two engines:
//   - the real window (GTK + WebKitGTK) under Xvfb, where WebKitWebProcess renders in
//     software; it is driven by pointer clicks at places measured beforehand in Chromium
//     at the same size;
//   - headless Chromium on the browser shell, whose renderer and GPU processes render.
// Cases: every page idle (discovery, then no readings); the Dashboard with 80 and with
// 300 sensors at one batch a second; Charts with four sensors charted (80 at 1/s).
// Targets, in percent of one core for the engine: idle <= 1 on every page, Dashboard
// 80 <= 3, Dashboard 300 <= 8, Charts <= 3.
//
// Run `npm run bench:cpu` (it runs itself under xvfb-run) after building the page and then
// the targets calidra and fake_sensor_bridge. Options: `--seconds N` (default 30) per
// figure, `--engine window|chromium`, `--case NAME` (repeatable: idle-dashboard,
// idle-cpu, ..., dashboard-80, dashboard-300, charts-4). Figures go to the console and to
// e2e/results/engine-cpu.json. Not a test: it asserts nothing.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import type { Page } from 'playwright-core';
import { launchBrowser } from '../harness/browser';
import { programBuilt, startProgram } from '../harness/calidraProgram';
import { startWindowProgram } from '../harness/calidraWindow';
import { RESULTS_DIR } from '../harness/paths';
import { railLabels } from '../harness/pageTools';
import { startCpuMeasurement, type CpuShares } from '../harness/processCpu';
import { quietScenario, syntheticScenario } from '../harness/syntheticBridge';

const WINDOW_SIZE = { width: 1200, height: 800 };
// Time for the page to load, take the discovery and draw, before and after navigating.
const SETTLE_MS = 8_000;
const CHARTED_SENSORS = ['Sensor 0', 'Sensor 1', 'Sensor 2', 'Sensor 3'];
const LIVE_INTERVAL_MS = 1_000;
const CHARTS_SENSOR_COUNT = 80;
const IDLE_SENSOR_COUNT = 80;

interface Case {
  name: string;
  target: number;
  sensors: number;
  live: boolean;
  /** The rail's label of the page to show. */
  page: string;
  charted: boolean;
}

function idleCase(railLabel: string): Case {
  return {
    name: `idle-${railLabel.toLowerCase()}`,
    target: 1,
    sensors: IDLE_SENSOR_COUNT,
    live: false,
    page: railLabel,
    charted: false,
  };
}

const LIVE_CASES: Case[] = [
  { name: 'dashboard-80', target: 3, sensors: 80, live: true, page: 'Dashboard', charted: false },
  { name: 'dashboard-300', target: 8, sensors: 300, live: true, page: 'Dashboard', charted: false },
  { name: 'charts-4', target: 3, sensors: CHARTS_SENSOR_COUNT, live: true, page: 'Charts', charted: true },
];

type Engine = 'window' | 'chromium';

/** Where, in page coordinates, the rail's links and the first chart chips are drawn. */
interface PagePlaces {
  links: Map<string, { x: number; y: number }>;
  chips: { x: number; y: number }[];
}

const { values: options } = parseArgs({
  options: {
    seconds: { type: 'string', default: '30' },
    engine: { type: 'string', multiple: true },
    case: { type: 'string', multiple: true },
  },
});
const seconds = Number(options.seconds);
const engines = (options.engine ?? ['window', 'chromium']) as Engine[];

/** One program serves the whole group, one case after the other. */
function scenarioFor(group: Case[]): string {
  const c = group[0] as Case;
  const runMs = (3 * SETTLE_MS + seconds * 1000) * group.length + 60_000;
  if (!c.live) return quietScenario(c.sensors, runMs);
  return syntheticScenario(c.sensors, 0, [
    { count: Math.ceil(runMs / LIVE_INTERVAL_MS), intervalMs: LIVE_INTERVAL_MS },
  ]);
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function center(selector: ReturnType<Page['getByRole']>) {
  const box = await selector.boundingBox();
  if (!box) throw new Error('an element to click is not drawn');
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

/**
 * Chromium at the window's size finds the rail's items, one idle case each, and where the
 * window will draw what the bench clicks.
 */
async function measurePlaces(): Promise<PagePlaces> {
  const program = await startProgram({
    scenario: syntheticScenario(CHARTS_SENSOR_COUNT, 0, [{ count: 60, intervalMs: 500 }]),
    ownPidNamespace: true,
  });
  const browser = await launchBrowser(WINDOW_SIZE);
  try {
    const { page } = browser;
    await page.goto(`${program.url}/`);
    const links = new Map<string, { x: number; y: number }>();
    for (const label of await railLabels(page)) links.set(label, await center(page.getByRole('link', { name: label })));
    await page.getByRole('link', { name: 'Charts' }).click();
    const chips = [];
    for (const name of CHARTED_SENSORS) chips.push(await center(page.getByRole('button', { name, exact: true })));
    return { links, chips };
  } finally {
    await browser.close();
    await program.close();
  }
}

/** Shows each case's page in turn and measures it; idle cases share one program. */
async function runCases(engine: Engine, group: Case[], places: PagePlaces): Promise<Record<string, CpuShares>> {
  const scenario = scenarioFor(group);
  const figures: Record<string, CpuShares> = {};
  let show: (c: Case) => Promise<void>;
  let close: () => Promise<void>;
  if (engine === 'chromium') {
    const program = await startProgram({ scenario, ownPidNamespace: true });
    const browser = await launchBrowser(WINDOW_SIZE);
    const { page } = browser;
    await page.goto(`${program.url}/`);
    show = async (c) => {
      await page.getByRole('link', { name: c.page }).click();
      if (c.charted) for (const name of CHARTED_SENSORS) await page.getByRole('button', { name, exact: true }).click();
    };
    close = async () => {
      await browser.close();
      await program.close();
    };
  } else {
    const window = await startWindowProgram(scenario, true);
    show = async (c) => {
      const link = places.links.get(c.page) as { x: number; y: number };
      await window.click(link.x, link.y);
      if (c.charted) {
        await pause(SETTLE_MS);
        for (const chip of places.chips) await window.click(chip.x, chip.y);
      }
    };
    close = window.close;
  }
  try {
    await pause(SETTLE_MS);
    for (const c of group) {
      await show(c);
      await pause(SETTLE_MS);
      const measurement = startCpuMeasurement();
      await pause(seconds * 1000);
      figures[c.name] = measurement.stop();
      report(engine, c, figures[c.name] as CpuShares);
    }
  } finally {
    await close();
  }
  return figures;
}

function engineShare(engine: Engine, shares: CpuShares): number {
  return engine === 'window'
    ? (shares.webProcess ?? 0) + (shares.networkProcess ?? 0)
    : (shares.renderer ?? 0) + (shares.gpu ?? 0);
}

function report(engine: Engine, c: Case, shares: CpuShares) {
  const percent = (value: number | undefined) => (value === undefined ? 'not running' : `${value.toFixed(2)} %`);
  const parts =
    engine === 'window'
      ? `web process ${percent(shares.webProcess)}, network process ${percent(shares.networkProcess)}`
      : `renderer ${percent(shares.renderer)}, GPU process ${percent(shares.gpu)}, browser ${percent(shares.browser)}`;
  console.log(
    `${engine} ${c.name}: engine ${engineShare(engine, shares).toFixed(2)} % (target <= ${c.target} %; ${parts});` +
      ` back end ${percent(shares.backEnd)}; bridge ${percent(shares.bridge)}`,
  );
}

if (!programBuilt()) throw new Error('Build the page, then the targets calidra and fake_sensor_bridge, first');
const places = await measurePlaces();
const allCases = [...[...places.links.keys()].map(idleCase), ...LIVE_CASES];
const cases = options.case ? allCases.filter((c) => options.case?.includes(c.name)) : allCases;
const idle = cases.filter((c) => !c.live);
const groups = [...(idle.length > 0 ? [idle] : []), ...cases.filter((c) => c.live).map((c) => [c])];
const results: Record<string, Record<string, CpuShares>> = {};
for (const engine of engines) {
  results[engine] = {};
  for (const group of groups) Object.assign(results[engine] as object, await runCases(engine, group, places));
}
await mkdir(RESULTS_DIR, { recursive: true });
await writeFile(join(RESULTS_DIR, 'engine-cpu.json'), `${JSON.stringify({ seconds, results }, null, 2)}\n`);
