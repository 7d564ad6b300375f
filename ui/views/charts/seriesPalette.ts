/** The n-th selected sensor uses entry n mod 4, as chip and as line, so the two agree. */
export const SeriesPalette = ['#00d4ff', '#ff3366', '#00ff88', '#ffaa00'] as const;

export function seriesColor(position: number): string {
  return SeriesPalette[position % SeriesPalette.length] as string;
}
