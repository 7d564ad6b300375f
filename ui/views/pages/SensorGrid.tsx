import type { SensorInfo } from '../../state/records';
import { useSensors, useSettings } from '../../state/storeHooks';
import { thresholdsFor } from '../../state/thresholds';
import { SensorCard } from '../widgets/SensorCard';

/** Cards of the given sensors, each with its own limits and newest reading. */
export function SensorGrid({ sensors }: { sensors: readonly SensorInfo[] }) {
  const latestReadings = useSensors((state) => state.latestReadings);
  const thresholds = useSettings((state) => state.thresholds);
  const defaultThresholds = useSettings((state) => state.defaultThresholds);
  return (
    <div className="page-grid">
      {sensors.map((sensor) => (
        <SensorCard
          key={sensor.id}
          sensor={sensor}
          reading={latestReadings.get(sensor.id) ?? null}
          thresholds={thresholdsFor(sensor.id, thresholds, defaultThresholds)}
        />
      ))}
    </div>
  );
}
