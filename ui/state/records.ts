// Shapes of the records the back end publishes (see docs/records.md). The page and the
// demo simulator produce and consume exactly these.

export type SensorType =
  | 'temperature'
  | 'fan'
  | 'power'
  | 'clock'
  | 'load'
  | 'voltage'
  | 'throughput'
  | 'data'
  | 'smallData'
  | 'factor'
  | 'level';

export type SensorSource =
  'libreHardwareMonitor' | 'openHardwareMonitor' | 'acpiThermalZone' | 'sysinfo' | 'unavailable';

export type Confidence = 'high' | 'medium' | 'none';

/** What the back end's sensor source is doing (docs/records.md). */
export type BridgeState = 'starting' | 'running' | 'restarting' | 'fallback' | 'stopped';

export interface SensorInfo {
  id: string;
  name: string;
  category: string;
  status: string;
  sensorType: SensorType;
  source: SensorSource;
  hardwareName: string;
}

export interface SensorReading {
  sensorId: string;
  /** The value in the unit of the sensor's type, whatever that type is; null when not finite. */
  temperature: number | null;
  timestamp: number;
  confidence: Confidence;
  source: SensorSource;
}

/**
 * A value worked out rather than measured (the CPU-only mode's package temperature is a
 * formula of load): it is shown as such and raises no alert or notification.
 */
export function isEstimated(reading: Pick<SensorReading, 'confidence'>): boolean {
  return reading.confidence !== 'high';
}

export interface CpuMetrics {
  clockSpeeds: Record<string, number>;
  usage: Record<string, number>;
  packagePower: number | null;
  powerAvailable: boolean;
}

export interface BridgeDiagnostics {
  bridgeRunning: boolean;
  bridgeConnected: boolean;
  bridgeElevated: boolean;
  bridgeFailed: boolean;
  bridgePath: string;
  sensorCount: number;
  lastRefresh: number;
  rawSensorNames: string[];
  hardwareList: string[];
  errorLog: string;
  rawSensorCount: number;
  parsedTemperatureCount: number;
  ignoredSensorNames: string[];
  bridgePid: number | null;
  lastPayloadTimestamp: number | null;
  jsonParseErrors: number;
  bridgeState: BridgeState;
}
