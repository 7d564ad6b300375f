// What moves on the pages, in a real engine, on demo data: nothing forever (an endless
// animation has the engine draw sixty frames a second on an idle page), and nothing at all
// when the system asks for reduced motion, which "Reduce motion" follows by default.
import { describe, expect, it } from 'vitest';
import { builtUiSession } from './harness/builtUiSession';
import { railLabels } from './harness/pageTools';

const session = builtUiSession();
// Long enough for a page's entry animations to have started and a demo poll to arrive.
const LOOK_MS = 2_500;

/** The class names of the elements that run animations, `endless` ones only if asked. */
function animatedElements(endless: boolean): Promise<string[]> {
  return session.page.evaluate(
    (onlyEndless) =>
      document
        .getAnimations()
        .filter((animation) => !onlyEndless || animation.effect?.getComputedTiming().endTime === Infinity)
        .map((animation) => ((animation.effect as KeyframeEffect | null)?.target as Element | null)?.className ?? '?'),
    endless,
  );
}

describe('motion', () => {
  it('runs no animation forever on any page', async () => {
    const { app, page } = session;
    await page.goto(`${app.url}/`);
    await page.locator('.sensor-card').first().waitFor();
    const labels = await railLabels(page);
    expect(labels).not.toEqual([]);
    for (const label of labels) {
      await page.getByRole('link', { name: label }).click();
      await page.waitForTimeout(LOOK_MS);
      expect(await animatedElements(true), label).toEqual([]);
    }
  });

  it('animates nothing while the system asks for reduced motion', async () => {
    const { app, page } = session;
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await page.goto(`${app.url}/`);
    await page.locator('.sensor-card').first().waitFor();
    for (let look = 0; look < 3; look++) {
      expect(await animatedElements(false)).toEqual([]);
      await page.waitForTimeout(LOOK_MS / 2);
    }
    await page.getByRole('link', { name: 'Settings' }).click();
    expect(await page.getByRole('switch', { name: 'Reduce motion' }).isChecked()).toBe(true);
  });
});
