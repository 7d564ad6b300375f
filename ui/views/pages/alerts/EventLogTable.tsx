import { memo } from 'react';
import type { AlertRecord } from '../../../state/alertStore';
import { levelColor } from '../../format/colors';
import { formatTemperature } from '../../format/sensorValues';
import { formatReadingTime } from '../../format/time';
import { capitalized, formatAlertDate, formatAlertThreshold } from './alertFormat';

/** The log of alert events, newest first. */
export const EventLogTable = memo(function EventLogTable({ entries, unit }: { entries: readonly AlertRecord[]; unit: string }) {
  return (
    <div className="event-log glass">
      <div className="event-log-scroll">
        <table className="event-log-table">
          <thead>
            <tr>
              <th scope="col">Time</th>
              <th scope="col">Sensor</th>
              <th scope="col">Event Severity</th>
              <th scope="col" className="numeric">
                Value
              </th>
              <th scope="col" className="numeric">
                Threshold
              </th>
            </tr>
          </thead>
          <tbody>
            {entries.map((entry, position) => {
              const color = levelColor(entry.level);
              return (
                // One sensor can log two events in the same millisecond; the position keeps both.
                <tr key={`${entry.sensorId}|${entry.timestamp}|${position}`}>
                  <td>
                    <div className="event-log-time">{formatReadingTime(entry.timestamp)}</div>
                    <div className="event-log-date">{formatAlertDate(entry.timestamp)}</div>
                  </td>
                  <td className="event-log-sensor">{entry.sensorName}</td>
                  <td>
                    <span className="event-log-level" style={{ color }}>
                      <span className="event-log-dot" style={{ background: color }} aria-hidden="true" />
                      {capitalized(entry.level)}
                    </span>
                  </td>
                  <td className="numeric event-log-value">{formatTemperature(entry.temperature, unit)}</td>
                  <td className="numeric event-log-threshold">{formatAlertThreshold(entry.threshold, unit)}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </div>
  );
});
