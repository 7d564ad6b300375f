import { memo } from 'react';
import type { SensorInfo } from '../../../state/records';
import { SensorGrid } from './SensorGrid';

export interface SensorSectionProps {
  title: string;
  sensors: readonly SensorInfo[];
  staggerEntry?: boolean;
}

/** A headed grid of sensor cards. */
export const SensorSection = memo(function SensorSection({ title, sensors, staggerEntry = false }: SensorSectionProps) {
  return (
    <section className="sensor-section">
      <h2 className="section-heading">{title}</h2>
      <SensorGrid sensors={sensors} staggerEntry={staggerEntry} />
    </section>
  );
});
