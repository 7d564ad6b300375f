import { memo, useEffect, useRef, useState, type CSSProperties } from 'react';
import type { SensorReading } from '../../../state/records';
import type { ShownSensor } from '../../../state/sensorPreferences';
import { sensorStore } from '../../../state/sensorStore';
import { useSettings } from '../../../state/storeHooks';
import { thresholdsFor, type ThresholdPair } from '../../../state/thresholds';
import { SensorCard, type SensorCardActions } from '../../widgets/SensorCard';
import { useLatestReading } from './latestReading';
import { observeOffscreen } from './offscreen';
import { useSensorCardActions } from './useSensorCardActions';

/** Delay between the entries of two neighbouring cards. */
const ENTRY_STAGGER_MS = 50;

interface LiveSensorCardProps {
  sensor: ShownSensor;
  thresholds: ThresholdPair;
  enterDelayMs: number | null;
  actions: SensorCardActions;
  pinned: boolean;
}

/**
 * A card that follows its sensor's readings while it is on screen and holds the reading it
 * showed while it is off screen. With hundreds of sensors changing on every batch, only the
 * dozen cards in view redraw; the others catch up as they come into view.
 */
const LiveSensorCard = memo(function LiveSensorCard({
  sensor,
  thresholds,
  enterDelayMs,
  actions,
  pinned,
}: LiveSensorCardProps) {
  const box = useRef<HTMLDivElement>(null);
  const [held, setHeld] = useState<{ reading: SensorReading | null } | null>(null);
  const id = sensor.id;
  useEffect(
    () =>
      observeOffscreen(box.current as HTMLDivElement, (offscreen) =>
        setHeld(offscreen ? { reading: sensorStore.getState().latestReadings.get(id) ?? null } : null),
      ),
    [id],
  );
  // A card that left the screen before its sensor's first reading still takes that one
  // reading: holding "unavailable" for a sensor that reports would be wrong, not just late.
  const awaitingFirst = held !== null && held.reading === null;
  const live = useLatestReading(id, held === null || awaitingFirst);
  if (awaitingFirst && live !== null) setHeld({ reading: live });

  // The entry is a CSS animation: it plays once on mount and costs nothing afterwards.
  const entry = enterDelayMs === null ? undefined : ({ animationDelay: `${enterDelayMs}ms` } as CSSProperties);
  return (
    <div ref={box} className={entry ? 'sensor-grid-cell card-enter' : 'sensor-grid-cell'} style={entry}>
      <SensorCard
        sensor={sensor}
        reading={held ? held.reading : live}
        thresholds={thresholds}
        actions={actions}
        pinned={pinned}
      />
    </div>
  );
});

export interface SensorGridProps {
  sensors: readonly ShownSensor[];
  /** Cards enter one after another when first drawn. */
  staggerEntry?: boolean;
}

/** Cards of the given sensors, each with its own limits, newest reading and menu. */
export function SensorGrid({ sensors, staggerEntry = false }: SensorGridProps) {
  const thresholds = useSettings((state) => state.thresholds);
  const defaultThresholds = useSettings((state) => state.defaultThresholds);
  const pinnedIds = useSettings((state) => state.pinnedSensors);
  const { actions, dialog } = useSensorCardActions();
  return (
    <div className="sensor-grid">
      {dialog}
      {sensors.map((sensor, index) => (
        <LiveSensorCard
          key={sensor.id}
          sensor={sensor}
          thresholds={thresholdsFor(sensor.id, thresholds, defaultThresholds)}
          enterDelayMs={staggerEntry ? index * ENTRY_STAGGER_MS : null}
          actions={actions}
          pinned={pinnedIds.includes(sensor.id)}
        />
      ))}
    </div>
  );
}
