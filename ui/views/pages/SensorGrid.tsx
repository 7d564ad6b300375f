import type { CSSProperties } from 'react';
import type { SensorInfo } from '../../state/records';
import { useSensors, useSettings } from '../../state/storeHooks';
import { thresholdsFor } from '../../state/thresholds';
import { SensorCard } from '../widgets/SensorCard';

/** Delay between the entries of two neighbouring cards. */
const ENTRY_STAGGER_MS = 50;

export interface SensorGridProps {
  sensors: readonly SensorInfo[];
  /** Cards enter one after another when first drawn. */
  staggerEntry?: boolean;
}

/**
 * Cards of the given sensors, each with its own limits and newest reading. Only the cards
 * whose reading changed redraw on a batch, since `SensorCard` is memoised.
 */
export function SensorGrid({ sensors, staggerEntry = false }: SensorGridProps) {
  const latestReadings = useSensors((state) => state.latestReadings);
  const thresholds = useSettings((state) => state.thresholds);
  const defaultThresholds = useSettings((state) => state.defaultThresholds);
  return (
    <div className="sensor-grid">
      {sensors.map((sensor, index) => {
        const card = (
          <SensorCard
            key={sensor.id}
            sensor={sensor}
            reading={latestReadings.get(sensor.id) ?? null}
            thresholds={thresholdsFor(sensor.id, thresholds, defaultThresholds)}
          />
        );
        if (!staggerEntry) return card;
        // A CSS animation rather than a motion component per card: it plays once on mount
        // and costs nothing on the redraws that follow every batch.
        const delay = { animationDelay: `${index * ENTRY_STAGGER_MS}ms` } as CSSProperties;
        return (
          <div key={sensor.id} className="card-enter" style={delay}>
            {card}
          </div>
        );
      })}
    </div>
  );
}
