import { useMemo, useState } from 'react';
import { useSensorData } from '../../state/useSensorData';
import { useSensors, useSettings } from '../../state/storeHooks';
import { SensorSelector } from '../charts/SensorSelector';
import { TemperatureHistoryChart } from '../charts/TemperatureHistoryChart';
import { GlassCard } from '../widgets/GlassCard';

export function ChartsPage() {
  useSensorData();
  const sensors = useSensors((state) => state.sensors);
  const history = useSensors((state) => state.history);
  const defaults = useSettings((state) => state.defaultThresholds);
  const [selected, setSelected] = useState<string[]>([]);
  const offered = useMemo(() => sensors.filter((sensor) => sensor.sensorType === 'temperature'), [sensors]);

  return (
    <div className="page-stack">
      <GlassCard animate={false} className="page-panel">
        <SensorSelector sensors={offered} selectedIds={selected} onChange={setSelected} max={4} />
      </GlassCard>
      {selected.length > 0 && (
        <TemperatureHistoryChart
          selectedIds={selected}
          history={history}
          sensors={sensors}
          warningThreshold={defaults.warning}
          criticalThreshold={defaults.critical}
        />
      )}
    </div>
  );
}
