import { useSensorData } from '../../state/useSensorData';
import { CategorySensors } from './CategorySensors';

export function GpuPage() {
  useSensorData();
  return <CategorySensors category="GPU" emptyTitle="No GPU Sensors" />;
}
