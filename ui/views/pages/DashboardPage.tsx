import { useSensorData } from '../../state/useSensorData';
import { useSensors } from '../../state/storeHooks';
import { SkeletonGrid } from '../charts/SkeletonGrid';
import { StatCard } from '../charts/StatCard';
import { SensorGrid } from './SensorGrid';

export function DashboardPage() {
  useSensorData();
  const isLoading = useSensors((state) => state.isLoading);
  const sensors = useSensors((state) => state.sensors);
  if (isLoading) return <SkeletonGrid />;
  return (
    <div className="page-stack">
      <div className="page-grid">
        <StatCard label="Active Sensors" value={String(sensors.length)} />
      </div>
      <SensorGrid sensors={sensors} />
    </div>
  );
}
