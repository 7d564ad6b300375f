import { useEffect, useState } from 'react';
import { invokeCommand, isDesktopShell } from '../../../state/backendClient';
import { GlassCard } from '../../widgets/GlassCard';
import { DIAGNOSTICS_REFRESH_MS } from './useDiagnosticsRefresh';

interface HistoryStatus {
  recording: boolean;
  file: string;
  stoppedReason: string;
  droppedBatches: number;
}

/** Whether the sensor history is being recorded, and why not; only in the desktop program. */
export function HistoryCard() {
  const [status, setStatus] = useState<HistoryStatus | null>(null);
  useEffect(() => {
    if (!isDesktopShell()) return undefined;
    let closed = false;
    const fetchOnce = () =>
      invokeCommand<HistoryStatus>('get_history_status').then(
        (answer) => !closed && setStatus(answer),
        () => !closed && setStatus(null),
      );
    void fetchOnce();
    const timer = setInterval(fetchOnce, DIAGNOSTICS_REFRESH_MS);
    return () => {
      closed = true;
      clearInterval(timer);
    };
  }, []);

  if (status === null) return null;
  return (
    <GlassCard animate={false} className="diagnostics-card">
      <section aria-label="History">
        <h3 className="section-heading diagnostics-card-title">History</h3>
        <p className={status.recording ? 'history-status' : 'history-status history-status-stopped'}>
          {status.recording ? `Recording into ${status.file}` : status.stoppedReason}
        </p>
        {status.droppedBatches > 0 && (
          <p className="history-status">{status.droppedBatches} batches left out while the disk was slow</p>
        )}
      </section>
    </GlassCard>
  );
}
