const twoDigits = (n: number) => String(n).padStart(2, '0');

/** Local time of day as HH:MM:SS on a 24-hour clock. */
export function formatReadingTime(timestamp: number): string {
  const date = new Date(timestamp);
  return `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}:${twoDigits(date.getSeconds())}`;
}
