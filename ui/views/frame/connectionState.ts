// What the header's connection indicator says: where the numbers on screen come from right
// now, as the back end reports it, or that they are simulated.
import type { BridgeState } from '../../state/records';
import { CRITICAL, PRIMARY, SAFE, WARNING } from '../format/colors';

export interface ConnectionShown {
  /** Stable name of the state, for tests and styling. */
  state: 'live' | 'cpu-only' | 'lost' | 'demo' | 'starting';
  text: string;
  color: string;
  pulse: boolean;
}

const STARTING: ConnectionShown = {
  state: 'starting',
  text: 'Connecting…',
  color: 'rgba(255, 255, 255, 0.3)',
  pulse: false,
};

const BY_BRIDGE_STATE: Record<BridgeState, ConnectionShown> = {
  starting: STARTING,
  running: { state: 'live', text: 'Live sensors', color: SAFE, pulse: true },
  fallback: { state: 'cpu-only', text: 'CPU-only mode', color: WARNING, pulse: false },
  restarting: { state: 'lost', text: 'Bridge lost, restarting', color: CRITICAL, pulse: false },
  stopped: { state: 'lost', text: 'Bridge stopped', color: CRITICAL, pulse: false },
};

const DEMO: ConnectionShown = { state: 'demo', text: 'Demo data', color: PRIMARY, pulse: false };

/**
 * `bridgeState` is the newest the back end said, undefined before it said anything; an
 * unknown value (a newer back end) reads as starting rather than as live.
 */
export function connectionShown(demo: boolean, bridgeState: BridgeState | undefined): ConnectionShown {
  if (demo) return DEMO;
  if (bridgeState === undefined || !Object.hasOwn(BY_BRIDGE_STATE, bridgeState)) return STARTING;
  return BY_BRIDGE_STATE[bridgeState];
}
