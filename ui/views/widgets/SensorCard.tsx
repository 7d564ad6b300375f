import { memo, useMemo } from 'react';
import { isEstimated, type SensorReading } from '../../state/records';
import type { ShownSensor } from '../../state/sensorPreferences';
import { temperatureLevel, type ThresholdPair } from '../../state/thresholds';
import { confidenceColor, levelColor, levelGradient, sensorTypeColor } from '../format/colors';
import { sourceLabel } from '../format/labels';
import { formatReadingOf } from '../format/sensorValues';
import { formatReadingTime } from '../format/time';
import { ActionMenu, type ActionMenuItem } from './ActionMenu';
import { CategoryIcon } from './CategoryIcon';
import { GlassCard } from './GlassCard';
import { StatusBadge } from './StatusBadge';
import { TemperatureDisplay } from './TemperatureDisplay';

/** The bar reads full at 110 °C. */
const BAR_FULL_SCALE = 110;

/** What the card's menu offers; one object shared by every card, so memoised cards keep it. */
export interface SensorCardActions {
  onSetLimits: (sensor: ShownSensor) => void;
  onRename: (sensor: ShownSensor) => void;
  onHide: (sensor: ShownSensor) => void;
  onSetPinned: (sensor: ShownSensor, pinned: boolean) => void;
}

export interface SensorCardProps {
  sensor: ShownSensor;
  reading: SensorReading | null;
  thresholds: ThresholdPair;
  /** Without actions the card has no menu. */
  actions?: SensorCardActions;
  pinned?: boolean;
}

function menuItems(sensor: ShownSensor, actions: SensorCardActions, pinned: boolean): ActionMenuItem[] {
  return [
    { label: 'Set limits…', onSelect: () => actions.onSetLimits(sensor) },
    { label: 'Rename…', onSelect: () => actions.onRename(sensor) },
    { label: 'Hide', onSelect: () => actions.onHide(sensor) },
    { label: pinned ? 'Unpin' : 'Pin', onSelect: () => actions.onSetPinned(sensor, !pinned) },
  ];
}

/**
 * One sensor: name, origin, value, level and time of the reading. Memoised, so on each
 * batch only the cards whose reading changed redraw.
 */
export const SensorCard = memo(function SensorCard({
  sensor,
  reading,
  thresholds,
  actions,
  pinned = false,
}: SensorCardProps) {
  const offline = sensor.status === 'offline' || sensor.status === 'unavailable';
  // A reading whose value the back end could not express (null) has nothing to show either.
  const value = typeof reading?.temperature === 'number' ? reading.temperature : null;
  const unavailable = sensor.status === 'unavailable' || value === null;
  const estimated = value !== null && reading !== null && isEstimated(reading);
  const isTemperature = sensor.sensorType === 'temperature';
  const level = isTemperature && value !== null ? temperatureLevel(value, thresholds) : 'normal';
  const glow = offline
    ? 'rgba(255, 255, 255, 0.1)'
    : isTemperature
      ? levelColor(level)
      : sensorTypeColor(sensor.sensorType);
  const barFill = isTemperature && value !== null ? Math.min(100, Math.max(0, (value / BAR_FULL_SCALE) * 100)) : 0;
  const valueKind = unavailable ? 'unavailable' : isTemperature ? 'temperature' : 'reading';
  const showHardware = sensor.hardwareName !== '' && sensor.hardwareName !== 'Unknown Hardware';
  // Built once per sensor, not per reading, so the menu is left alone on every batch.
  const items = useMemo(() => actions && menuItems(sensor, actions, pinned), [sensor, actions, pinned]);
  // A renamed sensor keeps the name its hardware reports in its details.
  const details = [sensor.originalName, showHardware ? sensor.hardwareName : undefined].filter(Boolean).join(' · ');

  return (
    <GlassCard glowColor={glow} className="sensor-card" style={offline ? { opacity: 0.5 } : undefined}>
      <div className="sensor-card-header">
        <CategoryIcon category={sensor.category} />
        <span
          className="sensor-card-name"
          title={sensor.originalName ? `${sensor.name} (reported as ${sensor.originalName})` : sensor.name}
        >
          {sensor.name}
        </span>
        <span className="sensor-card-source" data-testid="source-badge">
          {sourceLabel(sensor.source)}
        </span>
        {items && <ActionMenu label={`Actions for ${sensor.name}`} items={items} />}
      </div>
      {details !== '' && <div className="sensor-card-hardware">{details}</div>}

      <div className={`sensor-card-value sensor-card-value-${valueKind}`}>
        {valueKind === 'unavailable' || value === null ? (
          <span className="sensor-card-unavailable">Sensor Unavailable</span>
        ) : isTemperature ? (
          <TemperatureDisplay temperature={value} thresholds={thresholds} size="md" />
        ) : (
          <span className="sensor-card-reading" style={{ color: sensorTypeColor(sensor.sensorType) }}>
            {formatReadingOf(value, sensor)}
          </span>
        )}
      </div>

      {isTemperature && (
        <div className="sensor-card-bar">
          <div
            className="sensor-card-bar-fill"
            data-testid="temperature-bar"
            style={{ width: `${barFill}%`, background: value !== null ? levelGradient(level) : 'transparent' }}
          />
        </div>
      )}

      <div className="sensor-card-footer">
        <div className="sensor-card-status">
          {estimated && !offline ? (
            <span className="sensor-card-estimated" title="Worked out from other values, not measured">
              Estimated
            </span>
          ) : (
            (offline || value !== null) && <StatusBadge level={level} isOffline={offline} />
          )}
          {reading && (
            <span
              className="sensor-card-confidence"
              data-testid="confidence-dot"
              style={{ background: confidenceColor(reading.confidence) }}
              title={`Confidence: ${reading.confidence}`}
            />
          )}
        </div>
        {reading && <time className="sensor-card-time">{formatReadingTime(reading.timestamp)}</time>}
      </div>
    </GlassCard>
  );
});
