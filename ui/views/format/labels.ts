import type { SensorSource } from '../../state/records';

/** The short badge text of a sensor's origin; empty for an origin we do not know. */
const SOURCE_LABELS: Record<SensorSource, string> = {
  libreHardwareMonitor: 'LHM',
  openHardwareMonitor: 'OHM',
  acpiThermalZone: 'ACPI',
  sysinfo: 'SysInfo',
  unavailable: 'N/A',
};

export function sourceLabel(source: SensorSource | string): string {
  return Object.hasOwn(SOURCE_LABELS, source) ? SOURCE_LABELS[source as SensorSource] : '';
}
