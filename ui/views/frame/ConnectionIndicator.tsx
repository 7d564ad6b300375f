import { useEffect } from 'react';
import { invokeCommand } from '../../state/backendClient';
import { usesDemoData } from '../../state/liveDataSource';
import type { BridgeDiagnostics } from '../../state/records';
import { sensorStore } from '../../state/sensorStore';
import { useSensors, useSettings } from '../../state/storeHooks';
import { PulseDot } from '../widgets/PulseDot';
import { connectionShown } from './connectionState';

/** Where the numbers on screen come from: live bridge, CPU-only fallback, a lost bridge, or the simulator. */
export function ConnectionIndicator() {
  const demo = useSettings((state) => usesDemoData(state.demoMode));
  const bridgeState = useSensors((state) => state.diagnostics?.bridgeState);
  const unknown = bridgeState === undefined;

  // A page that starts no live source (Settings) would otherwise say "Connecting…" until
  // one does; the back end's current record is asked for once instead.
  useEffect(() => {
    if (demo || !unknown) return undefined;
    let active = true;
    invokeCommand<BridgeDiagnostics>('get_diagnostics').then(
      (diagnostics) =>
        active && sensorStore.getState().diagnostics === null && sensorStore.getState().setDiagnostics(diagnostics),
      () => undefined,
    );
    return () => {
      active = false;
    };
  }, [demo, unknown]);

  const shown = connectionShown(demo, bridgeState);
  return (
    <div className="connection-indicator" data-state={shown.state} role="status">
      <PulseDot color={shown.color} pulse={shown.pulse} />
      <span>{shown.text}</span>
    </div>
  );
}
