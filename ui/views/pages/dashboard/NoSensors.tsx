import { memo, useState } from 'react';
import { invokeCommand } from '../../../state/backendClient';
import type { BridgeDiagnostics } from '../../../state/records';
import { sensorStore } from '../../../state/sensorStore';

export interface NoSensorsProps {
  /** Set when the bridge stopped during its hardware scan: the back end's reason. */
  stoppedReason: string | null;
}

/** Runs the back end's start again; the answer is the diagnostics record it starts from. */
async function retryBridge(): Promise<void> {
  const diagnostics = await invokeCommand<BridgeDiagnostics>('retry');
  sensorStore.getState().setDiagnostics(diagnostics);
}

/** The body while the sensor list is empty after loading. */
export const NoSensors = memo(function NoSensors({ stoppedReason }: NoSensorsProps) {
  const [retryError, setRetryError] = useState<string | null>(null);
  const stopped = stoppedReason !== null;
  const retry = () => {
    setRetryError(null);
    retryBridge().catch((error: unknown) => setRetryError(error instanceof Error ? error.message : String(error)));
  };
  return (
    <div className="no-sensors">
      <span className="no-sensors-icon" role="img" aria-label="No Sensors Detected">
        🔍
      </span>
      <h2 className="no-sensors-title">{stopped ? 'The Sensor Bridge Stopped' : 'No Sensors Detected'}</h2>
      {stopped ? (
        <>
          <p className="no-sensors-text">The sensor bridge stopped during its hardware scan:</p>
          <p className="no-sensors-reason" data-testid="bridge-stop-reason">
            {stoppedReason || 'It gave no reason.'}
          </p>
          <button type="button" className="demo-mode-button" onClick={retry}>
            Retry
          </button>
          {retryError && <p className="no-sensors-retry-error">{retryError}</p>}
        </>
      ) : (
        <p className="no-sensors-text">
          The sensor bridge is initializing or no hardware sensors were found. Sensors will appear automatically once
          detected.
        </p>
      )}
      <p className="no-sensors-hint">Check the Diagnostics page for details.</p>
    </div>
  );
});
