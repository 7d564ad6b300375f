// The Settings page in a plain browser: unit, thresholds and theme, as the user sets them.
import { describe, expect, it } from 'vitest';
import { builtUiSession } from './harness/builtUiSession';
import { saveScreenshot } from './harness/pageTools';

const session = builtUiSession();

const warningField = () => session.page.getByLabel(/^Warning Limit/);
const criticalField = () => session.page.getByLabel(/^Critical Limit/);
const rootColor = (variable: string) =>
  session.page.evaluate((name) => getComputedStyle(document.documentElement).getPropertyValue(name).trim(), variable);

describe('the Settings page', () => {
  it('switches to Fahrenheit, rewriting the limits and every temperature shown', async () => {
    await session.page.goto(`${session.app.url}/settings`);
    await session.page.getByRole('button', { name: 'Fahrenheit (°F)' }).click();
    expect(await warningField().inputValue()).toBe('167');
    expect(await criticalField().inputValue()).toBe('194');
    await session.page.getByText('Warning Limit (°F)').waitFor();

    await session.page.getByRole('link', { name: 'Dashboard' }).click();
    const hottest = session.page.locator('.stat-card', { hasText: 'Hottest' }).locator('.stat-card-value');
    await expect.poll(() => hottest.textContent()).toMatch(/^\d+\.\d°F$/);
    expect(await session.page.getByLabel(/^Temperature: .* degrees Fahrenheit$/).count()).toBeGreaterThan(0);
  });

  it('rejects a warning limit above the critical one and keeps the stored pair', async () => {
    await session.page.getByRole('link', { name: 'Settings' }).click();
    await session.page.getByRole('button', { name: 'Celsius (°C)' }).click();
    await warningField().fill('95');
    await criticalField().focus();
    await session.page.getByText('⚠ Warning threshold must be less than critical threshold').waitFor();
    expect(await warningField().inputValue()).toBe('95');
    const stored = await session.page.evaluate(() => JSON.parse(localStorage.getItem('calidra-settings') ?? '{}'));
    expect(stored.state.defaultThresholds).toEqual({ warning: 75, critical: 90 });
  });

  it('re-colours the window with a theme, and keeps it after a reload', async () => {
    const before = await session.page.evaluate(() => getComputedStyle(document.body).backgroundImage);
    await session.page.getByRole('button', { name: /^Retrowave Neon/ }).click();
    expect(await rootColor('--accent-primary')).toBe('#ff007f');
    expect(await session.page.evaluate(() => getComputedStyle(document.body).backgroundImage)).not.toBe(before);
    await saveScreenshot(session.page, 'settings-cyberpunk');

    await session.page.reload();
    await session.page.getByRole('button', { name: /^Retrowave Neon/ }).waitFor();
    expect(await session.page.getByRole('button', { name: /^Retrowave Neon/ }).getAttribute('aria-pressed')).toBe(
      'true',
    );
    expect(await rootColor('--bg-primary')).toBe('#1a0b2e');
    // The chosen option is outlined in the theme's own accent.
    expect(
      await session.page
        .getByRole('button', { name: /^Retrowave Neon/ })
        .evaluate((el) => getComputedStyle(el).borderColor),
    ).toBe('rgb(255, 0, 127)');
  });
});
