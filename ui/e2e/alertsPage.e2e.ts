// The Alerts page in a plain browser. The simulated CPU never reads below 45 °C, so with
// the warning limit at 44 every CPU core is in alert until the limit goes up again.
import { describe, expect, it } from 'vitest';
import { builtUiSession } from './harness/builtUiSession';
import { saveScreenshot } from './harness/pageTools';

const session = builtUiSession();

async function setLimits(warning: number, critical: number) {
  await session.page.getByRole('link', { name: 'Settings' }).click();
  await session.page.getByLabel(/^Critical Limit/).fill(String(critical));
  await session.page.getByLabel(/^Warning Limit/).fill(String(warning));
  await session.page.getByLabel(/^Warning Limit/).press('Enter');
  await session.page.getByText(/^Default limits of temperature sensors/).waitFor();
  await session.page.getByRole('link', { name: 'Alerts' }).click();
}

const core0 = () => session.page.getByRole('article', { name: 'CPU Core #0' });

describe('the Alerts page', () => {
  it('shows an alert, dismisses it and keeps it quiet until the sensor was normal', async () => {
    await session.page.goto(`${session.app.url}/settings`);
    await session.page.getByLabel('Sensor Polling Interval').fill('1');
    await setLimits(44, 150);

    await core0().waitFor();
    expect(await core0().locator('.alert-level-badge').textContent()).toBe('WARNING');
    expect(await core0().getByText('/ Limit: 44°C').count()).toBe(1);
    await saveScreenshot(session.page, 'alerts-active');

    await core0().getByRole('button', { name: 'Dismiss Alert' }).click();
    await core0().waitFor({ state: 'detached' });
    // Three more polls above the limit raise nothing for the dismissed core.
    await session.page.waitForTimeout(3000);
    expect(await core0().count()).toBe(0);
    expect(await session.page.getByRole('article', { name: 'CPU Core #1' }).count()).toBe(1);
    expect(await session.page.locator('.event-log-table tbody tr', { hasText: 'CPU Core #0' }).count()).toBe(1);

    await setLimits(140, 150);
    await session.page.getByText('All Systems Nominal').waitFor();
    await setLimits(44, 150);
    await core0().waitFor();
  });

  it('clears the log but keeps the active alerts', async () => {
    await session.page.getByRole('button', { name: 'Clear History' }).click();
    await session.page.getByText('Event Log Empty').waitFor();
    expect(await session.page.getByRole('button', { name: 'Clear History' }).count()).toBe(0);
    expect(await session.page.getByRole('article').count()).toBeGreaterThan(0);
  });
});
