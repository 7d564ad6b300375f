import { useSensorData } from '../../state/useSensorData';
import { CategorySensors } from './CategorySensors';

export function CoolingPage() {
  useSensorData();
  return <CategorySensors category="Motherboard" emptyTitle="No Cooling Sensors" />;
}
