import { AnimatePresence } from 'motion/react';
import { useAlerts, useSettings } from '../../state/storeHooks';
import { useSensorData } from '../../state/useSensorData';
import { EmptyState } from '../charts/EmptyState';
import { SAFE } from '../format/colors';
import { GlassCard } from '../widgets/GlassCard';
import { ActiveAlertCard } from './alerts/ActiveAlertCard';
import { EventLogTable } from './alerts/EventLogTable';
import { FadeIn } from './parts/FadeIn';
import { PageTitle } from './parts/PageTitle';

export function AlertsPage() {
  useSensorData();
  const activeAlerts = useAlerts((state) => state.activeAlerts);
  const alertHistory = useAlerts((state) => state.alertHistory);
  const dismissAlert = useAlerts((state) => state.dismissAlert);
  const clearHistory = useAlerts((state) => state.clearHistory);
  const unit = useSettings((state) => state.temperatureUnit);

  return (
    <FadeIn className="page-stack" rise={15} duration={0.3}>
      <div className="alerts-header">
        <PageTitle title="Alert Center" subtitle="Active thermal alerts and threshold event logs" />
        {alertHistory.length > 0 && (
          <button type="button" className="alerts-button alerts-clear" onClick={clearHistory}>
            Clear History
          </button>
        )}
      </div>

      <section className="alerts-section">
        <h2 className="section-heading">⚠️ Active Alerts ({activeAlerts.length})</h2>
        {activeAlerts.length === 0 ? (
          <GlassCard animate={false} glowColor={SAFE} className="alerts-nominal">
            <span className="alerts-nominal-mark" aria-hidden="true">
              ✓
            </span>
            <h3 className="alerts-nominal-title">All Systems Nominal</h3>
            <p className="alerts-nominal-text">No active thermal warnings or critical events detected in the system.</p>
          </GlassCard>
        ) : (
          <div className="alert-grid">
            <AnimatePresence mode="popLayout">
              {activeAlerts.map((alert) => (
                <ActiveAlertCard key={alert.sensorId} alert={alert} unit={unit} onDismiss={dismissAlert} />
              ))}
            </AnimatePresence>
          </div>
        )}
      </section>

      <section className="alerts-section alerts-log">
        <h2 className="section-heading">📜 Event Log History ({alertHistory.length})</h2>
        {alertHistory.length === 0 ? (
          <EmptyState
            icon="📋"
            title="Event Log Empty"
            description="Historical thermal events will be logged here if thresholds are breached."
          />
        ) : (
          <EventLogTable entries={alertHistory} unit={unit} />
        )}
      </section>
    </FadeIn>
  );
}
