// How the Diagnostics page writes the fields of a diagnostics record.
import type { BridgeDiagnostics } from '../../../state/records';
import { CRITICAL, PRIMARY, SAFE, WARNING } from '../../format/colors';
import { platformWords } from '../../format/platformWords';
import { formatReadingTime } from '../../format/time';

/** The back end's placeholder before anything happened; not worth a card. */
const INITIAL_ERROR_LOG = 'Initializing...';

export interface StatusShown {
  color: string;
  text: string;
  pulse?: boolean;
}

export interface StatusItem {
  label: string;
  field: 'bridgeRunning' | 'bridgeConnected' | 'bridgeElevated' | 'bridgeFailed';
  whenTrue: StatusShown;
  whenFalse: StatusShown;
}

export const STATUS_ITEMS: readonly StatusItem[] = [
  {
    label: 'Status',
    field: 'bridgeRunning',
    whenTrue: { color: SAFE, text: 'Running' },
    whenFalse: { color: CRITICAL, text: 'Not Running' },
  },
  {
    label: 'Connection',
    field: 'bridgeConnected',
    whenTrue: { color: SAFE, text: 'Connected', pulse: true },
    whenFalse: { color: CRITICAL, text: 'Disconnected' },
  },
  {
    label: 'Privilege',
    field: 'bridgeElevated',
    whenTrue: { color: PRIMARY, text: platformWords().elevated },
    whenFalse: { color: WARNING, text: 'Standard User' },
  },
  {
    label: 'Health',
    field: 'bridgeFailed',
    whenTrue: { color: CRITICAL, text: 'Launch Failed' },
    whenFalse: { color: SAFE, text: 'Healthy' },
  },
];

/** A bridge that did not fail to launch can still have stopped or be relaunching. */
const HEALTH_BY_STATE: Partial<Record<BridgeDiagnostics['bridgeState'], StatusShown>> = {
  stopped: { color: CRITICAL, text: 'Stopped During Scan' },
  restarting: { color: WARNING, text: 'Restarting' },
};

export function statusShown(item: StatusItem, record: BridgeDiagnostics): StatusShown {
  if (record[item.field]) return item.whenTrue;
  if (item.field === 'bridgeFailed') return HEALTH_BY_STATE[record.bridgeState] ?? item.whenFalse;
  return item.whenFalse;
}

export function bridgePidText(pid: number | null): string {
  return pid == null ? 'N/A' : String(pid);
}

export function bridgePathText(path: string): string {
  return path === '' ? 'Not found' : path;
}

/** A local time of day as everywhere else in the app, or "Never" without a time. */
export function timeOrNever(timestamp: number | null): string {
  return timestamp != null && timestamp > 0 ? formatReadingTime(timestamp) : 'Never';
}

export function showsErrorLog(errorLog: string): boolean {
  return errorLog !== '' && errorLog !== INITIAL_ERROR_LOG;
}
