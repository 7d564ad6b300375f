// The range a sensor went through lately, shown beside its limit fields: from the back
// end's recorded history of the last hour, or from the readings this page has kept when
// there is no recorded history (demo data, a history that is not being recorded).
import { useEffect, useState } from 'react';
import { invokeCommand } from '../../../state/backendClient';
import type { HistoryPoint } from '../../../state/historyPrefill';
import { usesDemoData } from '../../../state/liveDataSource';
import type { SensorInfo, SensorReading } from '../../../state/records';
import { sensorStore } from '../../../state/sensorStore';
import { settingsStore } from '../../../state/settingsStore';

const RECENT_SPAN_MS = 60 * 60_000;
const RECENT_POINTS = 120;

export interface RecentRange {
  min: number;
  max: number;
  /** Where it comes from: the recorded last hour, or the readings kept since the page opened. */
  from: 'history' | 'session';
}

/** Lowest and highest of the values; null when there is none. */
function rangeOf(values: Iterable<number | null>): { min: number; max: number } | null {
  let min = Infinity;
  let max = -Infinity;
  for (const value of values) {
    if (typeof value !== 'number' || !Number.isFinite(value)) continue;
    min = Math.min(min, value);
    max = Math.max(max, value);
  }
  return min <= max ? { min, max } : null;
}

function sessionRange(readings: readonly SensorReading[] | undefined): RecentRange | null {
  const range = rangeOf((readings ?? []).map((reading) => reading.temperature));
  return range && { ...range, from: 'session' };
}

async function recordedRange(sensorId: string): Promise<RecentRange | null> {
  const now = Date.now();
  const answer = await invokeCommand<Record<string, HistoryPoint[]>>('get_history', {
    sensorIds: [sensorId],
    from: now - RECENT_SPAN_MS,
    to: now,
    maxPoints: RECENT_POINTS,
  });
  const points = answer[sensorId] ?? [];
  const range = rangeOf(points.flatMap(([, min, , max]) => [min, max]));
  return range && { ...range, from: 'history' };
}

/** Undefined while the recorded history is being asked for. */
export function useRecentRange(sensor: Pick<SensorInfo, 'id'>): RecentRange | null | undefined {
  const [range, setRange] = useState<RecentRange | null | undefined>(undefined);
  useEffect(() => {
    let stopped = false;
    const kept = () => sessionRange(sensorStore.getState().history.get(sensor.id));
    const show = (found: RecentRange | null) => !stopped && setRange(found ?? kept());
    if (usesDemoData(settingsStore.getState().demoMode)) show(null);
    else
      recordedRange(sensor.id).then(show, (error: unknown) => {
        console.warn('[RuleEditor] No recorded history:', error);
        show(null);
      });
    return () => {
      stopped = true;
    };
  }, [sensor.id]);
  return range;
}
