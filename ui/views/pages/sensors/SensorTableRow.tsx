import { memo } from 'react';
import type { SensorInfo } from '../../../state/records';
import type { ShownSensor } from '../../../state/sensorPreferences';
import { settingsStore } from '../../../state/settingsStore';
import type { SensorStats } from '../../../state/sensorStats';
import { formatSensorValue } from '../../format/sensorValues';

interface RowProps {
  sensor: ShownSensor;
  stats: SensorStats | undefined;
  /** Only there so that a change of unit redraws the figures. */
  unit: string;
  /** Shown only when the table is asked to list hidden sensors too. */
  hidden: boolean;
  /** The sensor's alert limits in one line, and only their sides for a phone. */
  limits: { text: string; marks: string };
  onEditLimits: (sensor: SensorInfo) => void;
}

function figure(value: number | undefined, sensor: SensorInfo): string {
  return value === undefined ? '—' : formatSensorValue(value, sensor.sensorType);
}

function sameFigures(before: RowProps, after: RowProps): boolean {
  const a = before.stats;
  const b = after.stats;
  return (
    before.sensor === after.sensor &&
    before.unit === after.unit &&
    before.hidden === after.hidden &&
    before.limits.text === after.limits.text &&
    before.onEditLimits === after.onEditLimits &&
    a?.current === b?.current &&
    a?.min === b?.min &&
    a?.max === b?.max &&
    a?.mean === b?.mean
  );
}

/** One sensor's line; it redraws only when one of its own figures changed. */
export const SensorTableRow = memo(function SensorTableRow({ sensor, stats, hidden, limits, onEditLimits }: RowProps) {
  return (
    <tr className={hidden ? 'sensor-table-hidden-row' : undefined}>
      <th scope="row" className="sensor-table-name" title={sensor.id}>
        {sensor.name}
        {sensor.originalName && <span className="sensor-table-original">{sensor.originalName}</span>}
        {hidden && (
          <button
            type="button"
            className="sensor-table-unhide"
            aria-label={`Show ${sensor.name} again`}
            onClick={() => settingsStore.getState().setSensorHidden(sensor.id, false)}
          >
            Unhide
          </button>
        )}
      </th>
      <td className="sensor-table-hardware">{sensor.hardwareName}</td>
      <td className="sensor-table-category">{sensor.category}</td>
      <td className="numeric">{figure(stats?.current, sensor)}</td>
      <td className="numeric">{figure(stats?.min, sensor)}</td>
      <td className="numeric">{figure(stats?.max, sensor)}</td>
      <td className="numeric">{figure(stats?.mean, sensor)}</td>
      <td className="sensor-table-limits">
        <button
          type="button"
          className="sensor-table-limits-button"
          aria-label={`Set limits for ${sensor.name}`}
          title="Set limits…"
          onClick={() => onEditLimits(sensor)}
        >
          <span className="sensor-table-limits-text">{limits.text}</span>
          <span className="sensor-table-limits-marks">{limits.marks}</span>
        </button>
      </td>
    </tr>
  );
}, sameFigures);
