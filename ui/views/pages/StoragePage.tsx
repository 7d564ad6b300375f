import { useSensorData } from '../../state/useSensorData';
import { CategorySensors } from './CategorySensors';

export function StoragePage() {
  useSensorData();
  return <CategorySensors category="Storage" emptyTitle="No Storage Sensors" />;
}
