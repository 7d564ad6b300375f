import type { StateStorage } from 'zustand/middleware';
import type { SensorInfo, SensorReading, SensorType } from '../records';

export function sensor(
  id: string,
  sensorType: SensorType = 'temperature',
  extra: Partial<SensorInfo> = {},
): SensorInfo {
  return {
    id,
    name: `Sensor ${id}`,
    category: 'CPU',
    status: 'active',
    sensorType,
    source: 'libreHardwareMonitor',
    hardwareName: 'Test CPU',
    ...extra,
  };
}

export function reading(sensorId: string, temperature: number | null, timestamp = 1_700_000_000_000): SensorReading {
  return { sensorId, temperature, timestamp, confidence: 'high', source: 'libreHardwareMonitor' };
}

/** Local storage stand-in; `items` shows what was written. */
export function memoryStorage(initial: Record<string, string> = {}): StateStorage & { items: Map<string, string> } {
  const items = new Map(Object.entries(initial));
  return {
    items,
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
    removeItem: (key) => void items.delete(key),
  };
}
