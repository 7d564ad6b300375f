import { memo, useMemo } from 'react';
import { FadeIn } from '../parts/FadeIn';
import { groupSensors } from '../parts/groupSensors';
import { SensorSection } from '../parts/SensorSection';
import { CardOrderPicker } from './CardOrderPicker';
import type { DashboardLayout } from './dashboardOrder';

const CATEGORIES = ['CPU', 'GPU', 'Storage', 'Motherboard', 'Other'] as const;
const ICONS: Record<(typeof CATEGORIES)[number], string> = {
  CPU: '🔲',
  GPU: '🎮',
  Storage: '💾',
  Motherboard: '🔧',
  Other: '🌡',
};

/**
 * The pinned sensors first, then every other sensor under its hardware category; unknown
 * categories count as "Other".
 */
export const CategorySections = memo(function CategorySections({ pinned, others }: DashboardLayout) {
  const groups = useMemo(() => groupSensors(others, CATEGORIES, (sensor) => sensor.category, 'Other'), [others]);
  return (
    <FadeIn className="category-sections" rise={10} delay={0.25}>
      <CardOrderPicker />
      {pinned.length > 0 && <SensorSection title="Pinned" sensors={pinned} staggerEntry />}
      {CATEGORIES.map((category) => {
        const members = groups.get(category) ?? [];
        return members.length === 0 ? null : (
          <SensorSection key={category} title={`${ICONS[category]} ${category}`} sensors={members} staggerEntry />
        );
      })}
    </FadeIn>
  );
});
