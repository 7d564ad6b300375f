import { invokeCommand, isDesktopShell } from './backendClient';

/** The text of a thrown value as a log line and the fault screen show it. */
export function describeError(error: unknown): string {
  if (error instanceof Error) return `${error.name}: ${error.message}`;
  return String(error);
}

/**
 * Tells the back end's log that the page failed, where only the page knows it: a screen
 * that could not be drawn, a module that could not load. Uncaught errors reach the log
 * without this. A report that cannot be sent is dropped, so reporting never fails itself.
 */
export function reportPageFault(what: string, error: unknown): void {
  if (!isDesktopShell()) return;
  invokeCommand('report_page_error', { message: `${what}: ${describeError(error)}` }).catch(() => {});
}
