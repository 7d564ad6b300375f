import { useMemo, useState } from 'react';
import { useSensors, useSettings } from '../../state/storeHooks';
import { useSensorData } from '../../state/useSensorData';
import { SensorSelector } from '../charts/SensorSelector';
import { TemperatureHistoryChart } from '../charts/TemperatureHistoryChart';
import { GlassCard } from '../widgets/GlassCard';
import { FadeIn } from './FadeIn';

const MAX_SELECTED = 4;

function ChartNotice({ icon, text, pulse = false }: { icon: string; text: string; pulse?: boolean }) {
  return (
    <GlassCard animate={false} className="chart-notice">
      <span className={pulse ? 'chart-notice-icon chart-notice-pulse' : 'chart-notice-icon'} aria-hidden="true">
        {icon}
      </span>
      <p className="chart-notice-text">{text}</p>
    </GlassCard>
  );
}

/**
 * Up to four temperature histories side by side. The selection belongs to this visit of
 * the page and starts empty on the next.
 */
export function ChartsPage() {
  useSensorData();
  const sensors = useSensors((state) => state.sensors);
  const history = useSensors((state) => state.history);
  const defaultThresholds = useSettings((state) => state.defaultThresholds);
  const [selected, setSelected] = useState<string[]>([]);
  const offered = useMemo(() => sensors.filter((sensor) => sensor.sensorType === 'temperature'), [sensors]);
  const hasHistory = selected.some((id) => (history.get(id)?.length ?? 0) > 0);

  let panel;
  if (selected.length === 0) panel = <ChartNotice icon="📊" text="Select sensors to view temperature history" />;
  else if (!hasHistory) panel = <ChartNotice icon="⏳" text="Data collection in progress..." pulse />;
  else {
    panel = (
      <TemperatureHistoryChart
        selectedIds={selected}
        history={history}
        sensors={sensors}
        warningThreshold={defaultThresholds.warning}
        criticalThreshold={defaultThresholds.critical}
      />
    );
  }

  return (
    <FadeIn className="page-stack" rise={20} duration={0.4}>
      <GlassCard animate={false} className="page-panel">
        <div className="panel-label charts-select-label">Select Sensors (max 4)</div>
        <SensorSelector sensors={offered} selectedIds={selected} onChange={setSelected} max={MAX_SELECTED} />
      </GlassCard>
      {panel}
    </FadeIn>
  );
}
