import { useEffect, useState } from 'react';
import { invokeCommand } from '../../../state/backendClient';
import type { HistoryPoint } from '../../../state/historyPrefill';
import { finishExport, type ExportAnswer } from '../parts/savedExport';
import { MAX_POINTS, RANGE_REFRESH_MS } from './chartRanges';

export interface RangeHistory {
  points: Record<string, HistoryPoint[]>;
  error: string | null;
}

/** The recorded points of `ids` over the last `spanMs`, asked again every half minute. */
export function useRangeHistory(ids: readonly string[], spanMs: number | null, maxPoints: number): RangeHistory {
  const [state, setState] = useState<RangeHistory>({ points: {}, error: null });
  const key = ids.join('\n');
  useEffect(() => {
    if (spanMs === null || key === '') return undefined;
    let stopped = false;
    const load = () => {
      const now = Date.now();
      invokeCommand<Record<string, HistoryPoint[]>>('get_history', {
        sensorIds: key.split('\n'),
        from: now - spanMs,
        to: now,
        maxPoints: Math.max(1, Math.min(MAX_POINTS, Math.round(maxPoints))),
      }).then(
        (points) => !stopped && setState({ points, error: null }),
        (error: unknown) =>
          !stopped && setState({ points: {}, error: error instanceof Error ? error.message : String(error) }),
      );
    };
    load();
    const timer = setInterval(load, RANGE_REFRESH_MS);
    return () => {
      stopped = true;
      clearInterval(timer);
    };
  }, [key, spanMs, maxPoints]);
  return state;
}

/**
 * Saves the recorded history of `ids` over the last `spanMs` as a CSV file: the window
 * asks where with the desktop's dialog and writes it; in a browser the page downloads the
 * text. Resolves with what to tell the user, if anything.
 */
export async function saveHistoryCsv(ids: readonly string[], spanMs: number): Promise<string | null> {
  const now = Date.now();
  const answer = await invokeCommand<ExportAnswer>('export_history_csv', {
    sensorIds: [...ids],
    from: now - spanMs,
    to: now,
  });
  return finishExport(answer);
}
