// The usual set-up of a test file on demo data: the built files served, one browser with a
// fresh profile, both started before the file's first test and closed after its last.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { launchBrowser, type BrowserSession } from './browser';
import { serveBuiltUi } from './builtUi';
import type { RunningApp } from './runningApp';

export interface BuiltUiSession {
  readonly app: RunningApp;
  readonly page: Page;
}

/** Call at the top of a test file; read `app` and `page` inside the tests. */
export function builtUiSession(): BuiltUiSession {
  let app: RunningApp | undefined;
  let browser: BrowserSession | undefined;
  beforeAll(async () => {
    app = await serveBuiltUi();
    browser = await launchBrowser();
  });
  afterAll(async () => {
    await browser?.close();
    await app?.close();
  });
  const started = <T>(value: T | undefined): T => {
    if (value === undefined) throw new Error('the session starts in beforeAll');
    return value;
  };
  return {
    get app() {
      return started(app);
    },
    get page() {
      return started(browser).page;
    },
  };
}
