import { memo, useMemo } from 'react';
import type { SensorInfo } from '../../../state/records';
import { FadeIn } from '../parts/FadeIn';
import { groupSensors } from '../parts/groupSensors';
import { SensorSection } from '../parts/SensorSection';

const CATEGORIES = ['CPU', 'GPU', 'Storage', 'Motherboard', 'Other'] as const;
const ICONS: Record<(typeof CATEGORIES)[number], string> = {
  CPU: '🔲',
  GPU: '🎮',
  Storage: '💾',
  Motherboard: '🔧',
  Other: '🌡',
};

/** Every sensor, under its hardware category; unknown categories count as "Other". */
export const CategorySections = memo(function CategorySections({ sensors }: { sensors: readonly SensorInfo[] }) {
  const groups = useMemo(() => groupSensors(sensors, CATEGORIES, (sensor) => sensor.category, 'Other'), [sensors]);
  return (
    <FadeIn className="category-sections" rise={10} delay={0.25}>
      {CATEGORIES.map((category) => {
        const members = groups.get(category) ?? [];
        return members.length === 0 ? null : (
          <SensorSection key={category} title={`${ICONS[category]} ${category}`} sensors={members} staggerEntry />
        );
      })}
    </FadeIn>
  );
});
