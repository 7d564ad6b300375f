import { useMemo, useState, type ReactNode } from 'react';
import type { ShownSensor } from '../../../state/sensorPreferences';
import { settingsStore } from '../../../state/settingsStore';
import { RenameSensorDialog } from '../../widgets/RenameSensorDialog';
import type { SensorCardActions } from '../../widgets/SensorCard';

/**
 * What the sensor cards' menus do, and the dialog one of them has open. The actions are one
 * object for as long as `onSetLimits` stays the same, so memoised cards are not redrawn.
 */
export function useSensorCardActions(onSetLimits?: (sensor: ShownSensor) => void): {
  actions: SensorCardActions;
  dialog: ReactNode;
} {
  const [renaming, setRenaming] = useState<ShownSensor | null>(null);
  const actions = useMemo<SensorCardActions>(
    () => ({
      onSetLimits,
      onRename: setRenaming,
      onHide: (sensor) => settingsStore.getState().setSensorHidden(sensor.id, true),
      onSetPinned: (sensor, pinned) => settingsStore.getState().setSensorPinned(sensor.id, pinned),
    }),
    [onSetLimits],
  );
  const dialog = renaming && (
    <RenameSensorDialog
      sensor={renaming}
      onRename={(label) => settingsStore.getState().renameSensor(renaming.id, label)}
      onClose={() => setRenaming(null)}
    />
  );
  return { actions, dialog };
}
