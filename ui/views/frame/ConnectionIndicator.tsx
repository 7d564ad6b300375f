import { usesDemoData } from '../../state/liveDataSource';
import { useSensors, useSettings } from '../../state/storeHooks';
import { PulseDot } from '../widgets/PulseDot';
import { connectionShown } from './connectionState';

/** Where the numbers on screen come from: live bridge, CPU-only fallback, a lost bridge, or the simulator. */
export function ConnectionIndicator() {
  const demo = useSettings((state) => usesDemoData(state.demoMode));
  const bridgeState = useSensors((state) => state.diagnostics?.bridgeState);
  const shown = connectionShown(demo, bridgeState);
  return (
    <div className="connection-indicator" data-state={shown.state} role="status">
      <PulseDot color={shown.color} pulse={shown.pulse} />
      <span>{shown.text}</span>
    </div>
  );
}
