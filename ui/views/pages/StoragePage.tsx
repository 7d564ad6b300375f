import { useMemo } from 'react';
import { useSensors } from '../../state/storeHooks';
import { useSensorData } from '../../state/useSensorData';
import { SkeletonGrid } from '../charts/SkeletonGrid';
import { DemoModeEmptyState } from './parts/DemoModeEmptyState';
import { FadeIn } from './parts/FadeIn';
import { DriveBlock } from './storage/DriveBlock';
import { groupDrives } from './storage/driveRecords';

export function StoragePage() {
  useSensorData();
  const isLoading = useSensors((state) => state.isLoading);
  const sensors = useSensors((state) => state.sensors);
  const drives = useMemo(() => groupDrives(sensors), [sensors]);

  if (isLoading) return <SkeletonGrid count={4} />;
  if (drives.length === 0) {
    return (
      <DemoModeEmptyState
        title="No Storage Sensors Found"
        description="We couldn't detect any storage sensors (SSD/NVMe) on your hardware."
      />
    );
  }
  return (
    <FadeIn className="page-stack detail-page storage-page" rise={15} duration={0.3}>
      {drives.map((drive) => (
        <DriveBlock key={drive.name} drive={drive} />
      ))}
    </FadeIn>
  );
}
