// The page-side stand-in for the desktop shell (syntheticShell.page.js) and the sensors
// it serves: the page takes the same road as with the real shell, get_sensors for the list
// and "sensor-readings", "cpu-metrics" and "diagnostics-update" events for each batch.
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import type { SensorInfo, SensorType } from '../../state/records';

const PAGE_SCRIPT = fileURLToPath(new URL('./syntheticShell.page.js', import.meta.url));
const CATEGORIES = ['CPU', 'GPU', 'Storage', 'Motherboard', 'Other'];
const TYPES: readonly SensorType[] = ['temperature', 'load', 'clock', 'fan', 'power', 'voltage'];

/** `count` sensors spread evenly over every category and six sensor types. */
export function syntheticSensors(count: number): SensorInfo[] {
  return Array.from({ length: count }, (_, i) => ({
    id: `sensor-${i}`,
    name: `Sensor ${i}`,
    category: CATEGORIES[i % CATEGORIES.length] as string,
    status: 'active',
    sensorType: TYPES[Math.floor(i / CATEGORIES.length) % TYPES.length] as SensorType,
    source: 'libreHardwareMonitor',
    hardwareName: 'Synthetic Hardware',
  }));
}

export interface BatchRun {
  count: number;
  /** Milliseconds between batches; 0 sends each as soon as the page is free again. */
  intervalMs: number;
  /** Each batch is preceded by a performance mark "{markPrefix}{n}" when set. */
  markPrefix?: string;
}

/** Installs the stand-in in every page of the context, before the page's own scripts. */
export async function installSyntheticShell(page: Page, sensors: SensorInfo[]): Promise<void> {
  await page.context().addInitScript({ content: `window.syntheticSensors = ${JSON.stringify(sensors)};` });
  await page.context().addInitScript({ path: PAGE_SCRIPT });
}

export function runBatches(page: Page, run: BatchRun): Promise<void> {
  return page.evaluate(
    (batchRun) => (window as unknown as { syntheticShell: { runBatches(run: BatchRun): Promise<void> } }).syntheticShell.runBatches(batchRun),
    run,
  );
}
