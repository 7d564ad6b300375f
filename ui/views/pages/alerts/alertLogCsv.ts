// The alert log as CSV text: one line per event, oldest first, times in ISO 8601 UTC and
// values in the unit their type arrives in (temperatures in Celsius), with that unit beside.
import type { AlertEvent } from '../../../state/alertStore';
import { baseUnitOf } from '../../format/typeUnits';
import { EVENT_WORDS } from './alertFormat';

export const ALERT_LOG_FILE_NAME = 'calidra-alerts.csv';

const HEADER = [
  'time',
  'sensor',
  'sensor id',
  'event',
  'level',
  'side',
  'value',
  'limit',
  'unit',
  'lasted (s)',
  'peak',
];

/** Quoted when it holds a separator; a text a spreadsheet would run as a formula is opened with an apostrophe. */
function textCell(text: string): string {
  const safe = /^[=+\-@]/.test(text) ? `'${text}` : text;
  return /[",\r\n]/.test(safe) ? `"${safe.replaceAll('"', '""')}"` : safe;
}

const numberCell = (value: number | undefined) => (value === undefined || !Number.isFinite(value) ? '' : String(value));

export function alertLogCsv(log: readonly AlertEvent[]): string {
  const lines = [HEADER.join(',')];
  for (const event of [...log].reverse()) {
    lines.push(
      [
        new Date(event.timestamp).toISOString(),
        textCell(event.sensorName),
        textCell(event.sensorId),
        EVENT_WORDS[event.kind],
        event.level,
        event.direction,
        numberCell(event.value),
        numberCell(event.limit),
        baseUnitOf(event.sensorType),
        numberCell(event.durationMs === undefined ? undefined : event.durationMs / 1000),
        numberCell(event.peak),
      ].join(','),
    );
  }
  return lines.map((line) => `${line}\r\n`).join('');
}
