import { useMemo, useState, type ReactNode } from 'react';
import type { ShownSensor } from '../../../state/sensorPreferences';
import { settingsStore } from '../../../state/settingsStore';
import { RenameSensorDialog } from '../../widgets/RenameSensorDialog';
import { RuleEditorDialog } from '../../widgets/ruleEditor/RuleEditorDialog';
import type { SensorCardActions } from '../../widgets/SensorCard';

type OpenDialog = { kind: 'rename' | 'limits'; sensor: ShownSensor } | null;

/**
 * What the sensor cards' menus do, and the dialog one of them has open. The actions are one
 * object for the grid's lifetime, so memoised cards are not redrawn.
 */
export function useSensorCardActions(): { actions: SensorCardActions; dialog: ReactNode } {
  const [open, setOpen] = useState<OpenDialog>(null);
  const actions = useMemo<SensorCardActions>(
    () => ({
      onSetLimits: (sensor) => setOpen({ kind: 'limits', sensor }),
      onRename: (sensor) => setOpen({ kind: 'rename', sensor }),
      onHide: (sensor) => settingsStore.getState().setSensorHidden(sensor.id, true),
      onSetPinned: (sensor, pinned) => settingsStore.getState().setSensorPinned(sensor.id, pinned),
    }),
    [],
  );
  const close = () => setOpen(null);
  let dialog: ReactNode = null;
  if (open?.kind === 'rename') {
    const { sensor } = open;
    dialog = (
      <RenameSensorDialog
        sensor={sensor}
        onRename={(label) => settingsStore.getState().renameSensor(sensor.id, label)}
        onClose={close}
      />
    );
  } else if (open?.kind === 'limits') {
    dialog = <RuleEditorDialog sensor={open.sensor} onClose={close} />;
  }
  return { actions, dialog };
}
