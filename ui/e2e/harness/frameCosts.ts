// What one batch of readings costs the page, read from a trace of the browser's timeline:
// from the task that delivers the batch (found by its performance mark) to the end of the
// next frame's main-thread rendering (the compositor's next begin-main-frame task: style,
// layout and paint; a chart drawn on a canvas needs no paint of its own). Within that span the main
// thread's busy time counts: scripting, style, layout and paint, and whatever else ran
// there. Thread time is preferred to wall time, so that other programs taking the CPU
// away do not count against the page.
import type { TraceEvent } from './trace';

const TASK = 'ThreadControllerImpl::RunTask';
const FRAME_SOURCE = 'ScheduledActionSendBeginMainFrame';

export interface BatchCost {
  /** Milliseconds of main-thread time from delivery to the painted frame. */
  busy: number;
  /** Milliseconds of wall time from delivery to the painted frame. */
  latency: number;
}

const end = (event: TraceEvent) => event.ts + (event.dur ?? 0);
const threadTime = (event: TraceEvent) => event.tdur ?? event.dur ?? 0;

export function batchCosts(events: readonly TraceEvent[], markPrefix: string): BatchCost[] {
  const marks = events.filter((event) => event.name.startsWith(markPrefix)).sort((a, b) => a.ts - b.ts);
  const first = marks[0];
  if (!first) return [];
  const onMain = events.filter((event) => event.pid === first.pid && event.tid === first.tid && event.ph === 'X');
  const tasks = onMain.filter((event) => event.name === TASK).sort((a, b) => a.ts - b.ts);
  const isFrame = (task: TraceEvent) => task.args?.src_func === FRAME_SOURCE;

  const costs: BatchCost[] = [];
  marks.forEach((mark, i) => {
    const nextMark = marks[i + 1]?.ts ?? Number.POSITIVE_INFINITY;
    const delivery = tasks.find((task) => task.ts <= mark.ts && mark.ts <= end(task));
    if (!delivery) return;
    const frame = tasks.find((task) => task.ts >= end(delivery) && task.ts < nextMark && isFrame(task));
    if (!frame) return;
    const spanned = tasks.filter((task) => task.ts >= delivery.ts && end(task) <= end(frame));
    costs.push({
      busy: spanned.reduce((sum, task) => sum + threadTime(task), 0) / 1000,
      latency: (end(frame) - delivery.ts) / 1000,
    });
  });
  return costs;
}

export function percentile(values: readonly number[], q: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? Number.NaN;
}
