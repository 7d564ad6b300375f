import { useEffect, useState } from 'react';
import { invokeCommand } from '../../../state/backendClient';
import type { HistoryPoint } from '../../../state/historyPrefill';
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
        (error: unknown) => !stopped && setState({ points: {}, error: error instanceof Error ? error.message : String(error) }),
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

/** Saves the recorded history of `ids` over the last `spanMs` as a CSV file, through a download. */
export async function downloadHistoryCsv(ids: readonly string[], spanMs: number): Promise<void> {
  const now = Date.now();
  const { fileName, csv } = await invokeCommand<{ fileName: string; csv: string }>('export_history_csv', {
    sensorIds: [...ids],
    from: now - spanMs,
    to: now,
  });
  const url = URL.createObjectURL(new Blob([csv], { type: 'text/csv;charset=utf-8' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}
