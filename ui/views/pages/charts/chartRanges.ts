// The Charts page's ranges: the live 15 minutes in the page's memory, then recorded history.
export interface ChartRange {
  label: string;
  /** Null for the live range. */
  spanMs: number | null;
}

const HOUR = 3_600_000;
const DAY = 24 * HOUR;

export const CHART_RANGES: readonly ChartRange[] = [
  { label: 'Live 15 min', spanMs: null },
  { label: '1 h', spanMs: HOUR },
  { label: '6 h', spanMs: 6 * HOUR },
  { label: '24 h', spanMs: DAY },
  { label: '7 d', spanMs: 7 * DAY },
  { label: '30 d', spanMs: 30 * DAY },
  { label: '1 y', spanMs: 365 * DAY },
];

/** The most points `get_history` answers. */
export const MAX_POINTS = 2000;
/** How often a recorded range is asked for again while shown. */
export const RANGE_REFRESH_MS = 30_000;
export const LIVE_SPAN_MS = 15 * 60_000;
