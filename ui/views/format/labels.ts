import type { SensorSource } from '../../state/records';
import { platformWords } from './platformWords';

/** The short badge text of a sensor's origin; empty for an origin we do not know. */
const SOURCE_LABELS: Record<SensorSource, string> = {
  libreHardwareMonitor: 'LHM',
  openHardwareMonitor: 'OHM',
  acpiThermalZone: 'ACPI',
  sysinfo: 'SysInfo',
  unavailable: 'N/A',
};

/** The bridge's own sensors keep their wire name, but the badge names what really read them. */
export function sourceLabel(source: SensorSource | string): string {
  if (source === 'libreHardwareMonitor') return platformWords().bridgeSourceBadge;
  return Object.hasOwn(SOURCE_LABELS, source) ? SOURCE_LABELS[source as SensorSource] : '';
}
