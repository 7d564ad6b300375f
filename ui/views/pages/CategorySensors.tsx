import { useMemo } from 'react';
import { settingsStore } from '../../state/settingsStore';
import { useSensors } from '../../state/storeHooks';
import { EmptyState } from '../charts/EmptyState';
import { SkeletonGrid } from '../charts/SkeletonGrid';
import { SensorGrid } from './SensorGrid';

/** The sensors of one hardware category, until the full pages replace this. */
export function CategorySensors({ category, emptyTitle }: { category: string; emptyTitle: string }) {
  const isLoading = useSensors((state) => state.isLoading);
  const sensors = useSensors((state) => state.sensors);
  const shown = useMemo(() => sensors.filter((sensor) => sensor.category === category), [sensors, category]);

  if (isLoading) return <SkeletonGrid />;
  if (shown.length === 0) {
    return (
      <EmptyState
        title={emptyTitle}
        description="No sensors of this kind were found. Demo mode shows simulated data."
        action={
          <button type="button" className="page-button" onClick={() => settingsStore.getState().setDemoMode(true)}>
            Enable Demo Mode
          </button>
        }
      />
    );
  }
  return <SensorGrid sensors={shown} />;
}
