import { useEffect, useState } from 'react';
import { invokeCommand, isDesktopShell } from '../../../state/backendClient';
import type { BridgeDiagnostics } from '../../../state/records';
import { sensorStore } from '../../../state/sensorStore';

export const DIAGNOSTICS_REFRESH_MS = 2000;
export const NOT_IN_DESKTOP_MESSAGE =
  'This page is not running inside the Calidra desktop app. Diagnostics only available in desktop app.';

export interface DiagnosticsView {
  /** The last record received; kept on screen when a later fetch fails. */
  record: BridgeDiagnostics | null;
  error: string | null;
  /** Timer ticks since the page opened; the first fetch is not one. */
  pollCount: number;
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/**
 * Asks the back end for its diagnostics at once and then every `periodMs`, for as long as
 * the page is shown. Outside the desktop shell there is no back end to ask.
 */
export function useDiagnosticsRefresh(periodMs = DIAGNOSTICS_REFRESH_MS): DiagnosticsView {
  const [view, setView] = useState<DiagnosticsView>(() => ({
    record: null,
    error: isDesktopShell() ? null : NOT_IN_DESKTOP_MESSAGE,
    pollCount: 0,
  }));

  useEffect(() => {
    if (!isDesktopShell()) return undefined;
    let closed = false;
    // Each tick fetches whether or not the previous answer has come; answers are applied
    // in the order they arrive.
    const fetchOnce = () =>
      invokeCommand<BridgeDiagnostics>('get_diagnostics').then(
        (record) => {
          if (closed) return;
          setView((current) => ({ ...current, record, error: null }));
          // The header's connection indicator reads the same record while no live source runs.
          sensorStore.getState().setDiagnostics(record);
        },
        (error: unknown) =>
          !closed && setView((current) => ({ ...current, error: `Failed to fetch diagnostics: ${errorText(error)}` })),
      );
    fetchOnce();
    const timer = setInterval(() => {
      fetchOnce();
      setView((current) => ({ ...current, pollCount: current.pollCount + 1 }));
    }, periodMs);
    return () => {
      closed = true;
      clearInterval(timer);
    };
  }, [periodMs]);

  return view;
}
