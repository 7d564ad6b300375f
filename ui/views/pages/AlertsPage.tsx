import { AnimatePresence } from 'motion/react';
import { useState } from 'react';
import { invokeCommand, isDesktopShell } from '../../state/backendClient';
import { useAlerts, useSettings } from '../../state/storeHooks';
import { useSensorData } from '../../state/useSensorData';
import { EmptyState } from '../charts/EmptyState';
import { SAFE } from '../format/colors';
import { GlassCard } from '../widgets/GlassCard';
import { ActiveAlertCard } from './alerts/ActiveAlertCard';
import { alertLogCsv, ALERT_LOG_FILE_NAME } from './alerts/alertLogCsv';
import { EventLogTable } from './alerts/EventLogTable';
import { FadeIn } from './parts/FadeIn';
import { PageTitle } from './parts/PageTitle';
import { finishExport, type ExportAnswer } from './parts/savedExport';

/**
 * Saves the log as a CSV file: the window asks where with the desktop's dialog, since its
 * web view refuses downloads; the browser shell hands the text back, and the page
 * downloads it, as it does without a shell. Resolves with what to tell the user, if anything.
 */
async function saveAlertLogCsv(csv: string): Promise<string | null> {
  const download = () => finishExport({ fileName: ALERT_LOG_FILE_NAME, csv });
  if (!isDesktopShell()) return download();
  try {
    return finishExport(await invokeCommand<ExportAnswer>('export_alert_log_csv', { csv }));
  } catch (error) {
    // The browser shell takes at most 64 KiB per command, less than a full log; a browser
    // can download the text itself. Any other failure is the user's to read.
    if (error instanceof Error && /too large|413/i.test(error.message)) return download();
    throw error;
  }
}

export function AlertsPage() {
  useSensorData();
  const activeAlerts = useAlerts((state) => state.activeAlerts);
  const alertLog = useAlerts((state) => state.alertLog);
  const dismissAlert = useAlerts((state) => state.dismissAlert);
  const clearHistory = useAlerts((state) => state.clearHistory);
  const unit = useSettings((state) => state.temperatureUnit);
  const [exportNote, setExportNote] = useState<string | null>(null);

  const exportCsv = () => {
    setExportNote(null);
    saveAlertLogCsv(alertLogCsv(alertLog)).then(setExportNote, (error: unknown) =>
      setExportNote(error instanceof Error ? error.message : String(error)),
    );
  };

  return (
    <FadeIn className="page-stack" rise={15} duration={0.3}>
      <div className="alerts-header">
        <PageTitle title="Alert Center" subtitle="Active thermal alerts and threshold event logs" />
        {alertLog.length > 0 && (
          <div className="alerts-header-actions">
            <button type="button" className="alerts-button alerts-clear" onClick={exportCsv}>
              Export CSV
            </button>
            <button type="button" className="alerts-button alerts-clear" onClick={clearHistory}>
              Clear History
            </button>
          </div>
        )}
      </div>
      {exportNote !== null && (
        <p className="alerts-export-note" role="status">
          {exportNote}
        </p>
      )}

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
        <h2 className="section-heading">📜 Event Log History ({alertLog.length})</h2>
        {alertLog.length === 0 ? (
          <EmptyState
            icon="📋"
            title="Event Log Empty"
            description="Historical thermal events will be logged here if thresholds are breached."
          />
        ) : (
          <EventLogTable entries={alertLog} unit={unit} />
        )}
      </section>
    </FadeIn>
  );
}
