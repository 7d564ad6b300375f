// What the browser tests look at on a page: headline figures, a saved screenshot for
// people, and the pixels a canvas chart has drawn.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { RESULTS_DIR } from './paths';

/** The value shown on the headline card with this label. */
export function statValue(page: Page, label: string): Locator {
  return page.locator('.stat-card', { hasText: label }).locator('.stat-card-value');
}

/** The rail's items as the page draws them, top to bottom, by their accessible names. */
export async function railLabels(page: Page): Promise<string[]> {
  const links = page.getByRole('navigation').getByRole('link');
  // Reading them at once would find none while the page is still drawing its first frame.
  await links.first().waitFor();
  return links.evaluateAll((found) => found.map((link) => link.getAttribute('aria-label') ?? ''));
}

export async function saveScreenshot(page: Page, name: string): Promise<void> {
  await mkdir(RESULTS_DIR, { recursive: true });
  await page.screenshot({ path: join(RESULTS_DIR, `${name}.png`), fullPage: true });
}

/**
 * Opaque pixels of the colour `hex` (give or take a little) across the canvases inside
 * `selector`. Lines drawn at full opacity count; the translucent limit lines do not.
 */
export function opaquePixelsOf(page: Page, selector: string, hex: string): Promise<number> {
  return page.evaluate(
    ({ selector, hex }) => {
      const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)) as [number, number, number];
      let count = 0;
      for (const canvas of document.querySelectorAll<HTMLCanvasElement>(`${selector} canvas`)) {
        const data = canvas.getContext('2d')?.getImageData(0, 0, canvas.width, canvas.height).data ?? [];
        for (let i = 0; i < data.length; i += 4) {
          const near =
            Math.abs((data[i] as number) - r) +
              Math.abs((data[i + 1] as number) - g) +
              Math.abs((data[i + 2] as number) - b) <=
            24;
          if (near && data[i + 3] === 255) count += 1;
        }
      }
      return count;
    },
    { selector, hex },
  );
}
