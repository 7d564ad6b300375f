// Range and label rules shared by the canvas charts.

/** A fixed end, or one relative to the data: its smallest value minus, or largest plus, an amount. */
export type RangeEnd = number | { dataMinMinus: number } | { dataMaxPlus: number };

/**
 * Resolves both ends of a value range. A fixed end gives way to data beyond it, so an
 * out-of-range value is still drawn.
 */
export function resolveRange(
  [low, high]: readonly [RangeEnd, RangeEnd],
  dataMin: number | null,
  dataMax: number | null,
): [number, number] {
  const resolve = (end: RangeEnd, fallback: number): number => {
    if (typeof end === 'number') return end;
    if ('dataMinMinus' in end) return (dataMin ?? fallback) - end.dataMinMinus;
    return (dataMax ?? fallback) + end.dataMaxPlus;
  };
  let lo = resolve(low, 0);
  let hi = resolve(high, 1);
  if (dataMin !== null && dataMin < lo) lo = dataMin;
  if (dataMax !== null && dataMax > hi) hi = dataMax;
  return lo < hi ? [lo, hi] : [lo - 1, hi + 1];
}

/**
 * Which of `count` evenly spaced labels to show so that none overlap, always keeping the
 * first and the last.
 */
export function thinLabelIndices(count: number, plotWidth: number, labelWidth: number): number[] {
  if (count <= 0) return [];
  if (count === 1) return [0];
  const fit = Math.max(2, Math.floor(plotWidth / labelWidth));
  const step = Math.max(1, Math.ceil((count - 1) / (fit - 1)));
  const last = count - 1;
  const indices: number[] = [];
  for (let i = 0; i < last; i += step) indices.push(i);
  // A regular label crowding the last one gives way to it.
  const spacing = plotWidth / last;
  if (indices.length > 1 && (last - (indices[indices.length - 1] as number)) * spacing < labelWidth) indices.pop();
  indices.push(last);
  return indices;
}
