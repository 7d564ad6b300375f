import { motion } from 'motion/react';
import { memo, type CSSProperties } from 'react';
import type { SensorInfo } from '../../state/records';
import { seriesColor } from './seriesPalette';

export const CHIP_ICONS: Readonly<Record<string, string>> = {
  CPU: '🔥',
  GPU: '🎮',
  Storage: '💾',
  Motherboard: '🔧',
  Other: '🌡',
};

export interface SensorSelectorProps {
  sensors: readonly SensorInfo[];
  selectedIds: readonly string[];
  onChange: (selectedIds: string[]) => void;
  max?: number;
}

/** The new selection after a click on `id`; unchanged when adding would pass `max`. */
export function toggleSelection(selectedIds: readonly string[], id: string, max: number): string[] {
  if (selectedIds.includes(id)) return selectedIds.filter((selected) => selected !== id);
  if (selectedIds.length >= max) return [...selectedIds];
  return [...selectedIds, id];
}

const press = { type: 'spring', stiffness: 400, damping: 25 } as const;

/** Chips to pick sensors; a chip's colour is that of its line in the chart. */
export const SensorSelector = memo(function SensorSelector({
  sensors,
  selectedIds,
  onChange,
  max = 4,
}: SensorSelectorProps) {
  const full = selectedIds.length >= max;
  return (
    <div className="sensor-selector">
      {sensors.map((sensor) => {
        const position = selectedIds.indexOf(sensor.id);
        const selected = position >= 0;
        const disabled = !selected && full;
        const icon = Object.hasOwn(CHIP_ICONS, sensor.category) ? CHIP_ICONS[sensor.category] : undefined;
        const style = selected ? ({ '--chip-color': seriesColor(position) } as CSSProperties) : undefined;
        return (
          <motion.button
            key={sensor.id}
            type="button"
            className="sensor-chip"
            data-selected={selected}
            aria-pressed={selected}
            disabled={disabled}
            style={style}
            whileTap={disabled ? undefined : { scale: 0.95 }}
            transition={press}
            onClick={() => {
              if (!disabled) onChange(toggleSelection(selectedIds, sensor.id, max));
            }}
          >
            {icon && (
              <span className="sensor-chip-icon" aria-hidden="true">
                {icon}
              </span>
            )}
            {sensor.name}
          </motion.button>
        );
      })}
    </div>
  );
});
