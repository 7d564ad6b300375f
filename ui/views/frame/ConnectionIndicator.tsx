import { PulseDot } from '../widgets/PulseDot';

/** Always shows the same: it reads no state. */
export function ConnectionIndicator() {
  return (
    <div className="connection-indicator">
      <PulseDot color="var(--accent-safe)" pulse />
      <span>Connected</span>
    </div>
  );
}
