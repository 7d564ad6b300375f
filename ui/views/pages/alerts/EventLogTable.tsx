import { memo } from 'react';
import type { AlertEvent } from '../../../state/alertStore';
import { levelColor, SAFE } from '../../format/colors';
import { formatReadingTime } from '../../format/time';
import {
  capitalized,
  EVENT_WORDS,
  formatAlertDate,
  formatAlertLimit,
  formatAlertValue,
  formatDuration,
} from './alertFormat';

/** The log of alert events, newest first; a cleared alert shows how long it lasted and its peak. */
export const EventLogTable = memo(function EventLogTable({
  entries,
  unit,
}: {
  entries: readonly AlertEvent[];
  unit: string;
}) {
  return (
    <div className="event-log glass">
      <div className="event-log-scroll">
        <table className="event-log-table">
          <thead>
            <tr>
              <th scope="col">Time</th>
              <th scope="col">Sensor</th>
              <th scope="col">Event</th>
              <th scope="col" className="numeric">
                Value
              </th>
              <th scope="col" className="numeric">
                Threshold
              </th>
              <th scope="col" className="numeric">
                Lasted
              </th>
              <th scope="col" className="numeric">
                Peak
              </th>
            </tr>
          </thead>
          <tbody>
            {entries.map((entry, position) => {
              const cleared = entry.kind === 'cleared';
              const color = cleared ? SAFE : levelColor(entry.level);
              const value = (reading: number) => formatAlertValue(reading, entry.sensorType, unit);
              return (
                // One sensor can log two events in the same millisecond; the position keeps both.
                <tr key={`${entry.sensorId}|${entry.timestamp}|${position}`} data-kind={entry.kind}>
                  <td>
                    <div className="event-log-time">{formatReadingTime(entry.timestamp)}</div>
                    <div className="event-log-date">{formatAlertDate(entry.timestamp)}</div>
                  </td>
                  <td className="event-log-sensor">{entry.sensorName}</td>
                  <td>
                    <span className="event-log-level" style={{ color }}>
                      <span className="event-log-dot" style={{ background: color }} aria-hidden="true" />
                      {`${capitalized(entry.level)} ${EVENT_WORDS[entry.kind]}`}
                    </span>
                  </td>
                  <td className="numeric event-log-value">{value(entry.value)}</td>
                  <td className="numeric event-log-threshold">
                    {formatAlertLimit(entry.limit, entry.sensorType, unit, entry.direction)}
                  </td>
                  <td className="numeric event-log-threshold">
                    {entry.durationMs === undefined ? '—' : formatDuration(entry.durationMs)}
                  </td>
                  <td className="numeric event-log-threshold">{entry.peak === undefined ? '—' : value(entry.peak)}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </div>
  );
});
