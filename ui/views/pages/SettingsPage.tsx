import { useSettings } from '../../state/storeHooks';
import { StatCard } from '../charts/StatCard';

export function SettingsPage() {
  const unit = useSettings((state) => state.temperatureUnit);
  const theme = useSettings((state) => state.theme);
  const interval = useSettings((state) => state.pollingInterval);
  return (
    <div className="page-grid">
      <StatCard label="Temperature Unit" value={`°${unit}`} />
      <StatCard label="Theme" value={theme} />
      <StatCard label="Polling Interval" value={`${interval} s`} />
    </div>
  );
}
