import { useMemo } from 'react';
import { labelSensors } from '../../../state/sensorPreferences';
import { useSensors, useSettings } from '../../../state/storeHooks';
import { useSensorList } from '../../../state/useSensorData';
import { SettingsCard } from './SettingsCard';

/**
 * The hidden sensors, each with the way back. Settings starts no data source, so the card
 * asks for the sensor list itself; a sensor not in it is named by its label or its id.
 */
export function HiddenSensorsCard() {
  useSensorList();
  const hiddenIds = useSettings((state) => state.hiddenSensors);
  const labels = useSettings((state) => state.sensorLabels);
  const setSensorHidden = useSettings((state) => state.setSensorHidden);
  const discovered = useSensors((state) => state.discoveredSensors);
  const known = useMemo(
    () => new Map(labelSensors(discovered, labels).map((sensor) => [sensor.id, sensor])),
    [discovered, labels],
  );

  return (
    <SettingsCard title="📋 Hidden Sensors" color="rgba(255, 255, 255, 0.7)" className="hidden-sensors-card">
      {hiddenIds.length === 0 ? (
        <p className="settings-hint">No sensor is hidden. A sensor card's menu hides it from every page.</p>
      ) : (
        <>
          <p className="settings-hint">Left out of every page, figure and alert, but still recorded in the history.</p>
          <ul className="hidden-sensor-list">
            {hiddenIds.map((id) => {
              const sensor = known.get(id);
              const name = sensor?.name ?? labels[id] ?? id;
              const details = [sensor?.originalName, sensor?.hardwareName].filter(Boolean).join(' · ');
              return (
                <li key={id} className="hidden-sensor">
                  <span className="hidden-sensor-text">
                    <span className="hidden-sensor-name">{name}</span>
                    {details !== '' && <span className="hidden-sensor-details">{details}</span>}
                  </span>
                  <button
                    type="button"
                    className="dialog-button"
                    aria-label={`Show ${name} again`}
                    onClick={() => setSensorHidden(id, false)}
                  >
                    Show
                  </button>
                </li>
              );
            })}
          </ul>
        </>
      )}
    </SettingsCard>
  );
}
