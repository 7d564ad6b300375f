// How the Diagnostics page writes the fields of a diagnostics record.
import type { BridgeDiagnostics } from '../../../state/records';
import { CRITICAL, PRIMARY, SAFE, WARNING } from '../../format/colors';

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
    whenTrue: { color: PRIMARY, text: 'Elevated (Admin)' },
    whenFalse: { color: WARNING, text: 'Standard User' },
  },
  {
    label: 'Health',
    field: 'bridgeFailed',
    whenTrue: { color: CRITICAL, text: 'Launch Failed' },
    whenFalse: { color: SAFE, text: 'Healthy' },
  },
];

export function statusShown(item: StatusItem, record: BridgeDiagnostics): StatusShown {
  return record[item.field] ? item.whenTrue : item.whenFalse;
}

export function bridgePidText(pid: number | null): string {
  return pid == null ? 'N/A' : String(pid);
}

export function bridgePathText(path: string): string {
  return path === '' ? 'Not found' : path;
}

/** A local time of day in the web view's own format, or "Never" without a time. */
export function timeOrNever(timestamp: number | null): string {
  return timestamp != null && timestamp > 0 ? new Date(timestamp).toLocaleTimeString() : 'Never';
}

export function showsErrorLog(errorLog: string): boolean {
  return errorLog !== '' && errorLog !== INITIAL_ERROR_LOG;
}
