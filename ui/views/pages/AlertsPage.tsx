import { useSensorData } from '../../state/useSensorData';
import { useAlerts } from '../../state/storeHooks';
import { StatCard } from '../charts/StatCard';
import { EmptyState } from '../charts/EmptyState';
import { levelColor } from '../format/colors';

export function AlertsPage() {
  useSensorData();
  const active = useAlerts((state) => state.activeAlerts);
  if (active.length === 0) {
    return <EmptyState icon="✅" title="No Active Alerts" description="All temperatures are within their limits." />;
  }
  return (
    <div className="page-grid">
      {active.map((alert) => (
        <StatCard key={alert.sensorId} label={alert.sensorName} value={alert.level} valueColor={levelColor(alert.level)} />
      ))}
    </div>
  );
}
