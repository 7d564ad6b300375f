import type { Page } from 'playwright-core';

// Runs in the page before its scripts: every "sensor-readings" message from the shell's
// event stream gets a performance mark "batch:{n}" in the task that delivers it, ahead of
// the page's own handler, and a running count.
const MARK_BATCHES = `(() => {
  const Native = window.EventSource;
  window.batchesDelivered = 0;
  window.EventSource = class extends Native {
    constructor(...args) {
      super(...args);
      this.addEventListener('message', (message) => {
        if (JSON.parse(message.data).event !== 'sensor-readings') return;
        performance.mark('batch:' + window.batchesDelivered);
        window.batchesDelivered += 1;
      });
    }
  };
})();`;

export const BATCH_MARK_PREFIX = 'batch:';

export async function markBatches(page: Page): Promise<void> {
  await page.context().addInitScript({ content: MARK_BATCHES });
}

/** Waits until the page has been delivered `count` batches in all. */
export async function batchesDelivered(page: Page, count: number, timeoutMs: number): Promise<void> {
  await page.waitForFunction(
    (wanted) => (window as unknown as { batchesDelivered: number }).batchesDelivered >= wanted,
    count,
    { timeout: timeoutMs, polling: 100 },
  );
}
