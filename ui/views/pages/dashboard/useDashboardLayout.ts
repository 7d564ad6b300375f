import { useMemo, useState } from 'react';
import type { SensorReading } from '../../../state/records';
import type { ShownSensor } from '../../../state/sensorPreferences';
import type { DashboardOrder } from '../../../state/settingsStore';
import { dashboardLayout, sameSensors, type DashboardLayout } from './dashboardOrder';

/**
 * The Dashboard's sections. Only "hottest first" depends on the readings; even then a batch
 * that leaves a section's order as it was hands back its previous list, so the section and
 * its cards do not redraw for it.
 */
export function useDashboardLayout(
  sensors: readonly ShownSensor[],
  pinnedIds: readonly string[],
  order: DashboardOrder,
  readings: ReadonlyMap<string, SensorReading>,
): DashboardLayout {
  const readingsThatMatter = order === 'hottest' ? readings : null;
  const next = useMemo(
    () => dashboardLayout(sensors, pinnedIds, order, readingsThatMatter ?? new Map()),
    [sensors, pinnedIds, order, readingsThatMatter],
  );
  const [kept, setKept] = useState(next);
  const pinned = sameSensors(kept.pinned, next.pinned) ? kept.pinned : next.pinned;
  const others = sameSensors(kept.others, next.others) ? kept.others : next.others;
  if (pinned !== kept.pinned || others !== kept.others) setKept({ pinned, others });
  return { pinned, others };
}
