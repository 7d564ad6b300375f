import { GlassCard } from '../widgets/GlassCard';
import { BridgeCard } from './diagnostics/BridgeCard';
import { HistoryCard } from './diagnostics/HistoryCard';
import { showsErrorLog } from './diagnostics/diagnosticsDisplay';
import { NameListCard } from './diagnostics/NameListCard';
import { useDiagnosticsRefresh } from './diagnostics/useDiagnosticsRefresh';
import { FadeIn } from './parts/FadeIn';

/**
 * The state of the sensor source, fetched from the back end every two seconds. It runs no
 * live-data source, so nothing else is received while it is shown.
 */
export function DiagnosticsPage() {
  const { record, error, pollCount } = useDiagnosticsRefresh();

  return (
    <FadeIn className="page-stack" rise={20} duration={0.4}>
      <h2 className="diagnostics-heading">Sensor Bridge Diagnostics</h2>

      {error !== null && (
        <GlassCard animate={false} className="diagnostics-card">
          <p className="diagnostics-error" role="alert">
            {error}
          </p>
        </GlassCard>
      )}

      {record !== null && (
        <>
          <BridgeCard record={record} pollCount={pollCount} />
          <HistoryCard />
          <NameListCard title="Detected Hardware" names={record.hardwareList} emptyText="No hardware detected" />
          <NameListCard
            title="All Sensors"
            names={record.rawSensorNames}
            emptyText="No sensors discovered"
            size="tall"
          />
          <NameListCard
            title="Ignored / Filtered Sensors"
            names={record.ignoredSensorNames}
            emptyText="No ignored sensors"
            tone="warning"
            explanation={
              <p className="name-list-explanation">
                These sensors were discovered by the bridge but are filtered out from active monitoring (e.g., repeating
                0.0 values, invalid readings, or disabled/unsupported sensor types).
              </p>
            }
          />
          {showsErrorLog(record.errorLog) && (
            <GlassCard animate={false} className="diagnostics-card">
              <section aria-label="Error Log">
                <h3 className="section-heading diagnostics-card-title">Error Log</h3>
                <pre className="diagnostics-error-log">{record.errorLog}</pre>
              </section>
            </GlassCard>
          )}
        </>
      )}

      {record === null && error === null && (
        <GlassCard animate={false} className="diagnostics-card diagnostics-loading">
          <span className="diagnostics-loading-icon" aria-hidden="true">
            ⏳
          </span>
          Loading diagnostics...
        </GlassCard>
      )}
    </FadeIn>
  );
}
