// The simulated machine: a four-core CPU, a GPU, two drives and a motherboard.
import type { SensorInfo, SensorType } from './records';

type Row = [id: string, name: string, category: string, sensorType: SensorType, hardwareName: string];

const CPU = 'Mock CPU';
const GPU = 'Mock GPU';
const SSD = 'Mock SSD Drive';
const NVME = 'Mock NVMe Drive';
const BOARD = 'Mock Motherboard';

const ROWS: readonly Row[] = [
  ['cpu-core-0', 'CPU Core #0', 'CPU', 'temperature', CPU],
  ['cpu-core-1', 'CPU Core #1', 'CPU', 'temperature', CPU],
  ['cpu-core-2', 'CPU Core #2', 'CPU', 'temperature', CPU],
  ['cpu-core-3', 'CPU Core #3', 'CPU', 'temperature', CPU],
  ['cpu-package', 'CPU Package', 'CPU', 'temperature', CPU],
  ['cpu-clock-0', 'CPU Core #0 Clock', 'CPU', 'clock', CPU],
  ['cpu-clock-1', 'CPU Core #1 Clock', 'CPU', 'clock', CPU],
  ['cpu-clock-2', 'CPU Core #2 Clock', 'CPU', 'clock', CPU],
  ['cpu-clock-3', 'CPU Core #3 Clock', 'CPU', 'clock', CPU],
  ['cpu-load-0', 'CPU Core #0 Load', 'CPU', 'load', CPU],
  ['cpu-load-1', 'CPU Core #1 Load', 'CPU', 'load', CPU],
  ['cpu-load-2', 'CPU Core #2 Load', 'CPU', 'load', CPU],
  ['cpu-load-3', 'CPU Core #3 Load', 'CPU', 'load', CPU],
  ['cpu-load-total', 'CPU Total Load', 'CPU', 'load', CPU],
  ['cpu-power-package', 'CPU Package Power', 'CPU', 'power', CPU],
  ['cpu-voltage-vcore', 'CPU VCore', 'CPU', 'voltage', CPU],
  ['gpu-temp-core', 'GPU Core Temp', 'GPU', 'temperature', GPU],
  ['gpu-temp-vram', 'GPU VRAM Temp', 'GPU', 'temperature', GPU],
  ['gpu-clock-core', 'GPU Core Clock', 'GPU', 'clock', GPU],
  ['gpu-clock-memory', 'GPU Memory Clock', 'GPU', 'clock', GPU],
  ['gpu-load-core', 'GPU Core Load', 'GPU', 'load', GPU],
  ['gpu-load-vram', 'GPU VRAM Load', 'GPU', 'load', GPU],
  ['gpu-power', 'GPU Package Power', 'GPU', 'power', GPU],
  ['gpu-fan-rpm', 'GPU Fan Speed', 'GPU', 'fan', GPU],
  ['storage-ssd-temp', 'SSD Temperature', 'Storage', 'temperature', SSD],
  ['storage-ssd-read', 'SSD Read Speed', 'Storage', 'throughput', SSD],
  ['storage-ssd-write', 'SSD Write Speed', 'Storage', 'throughput', SSD],
  ['storage-ssd-written', 'SSD Total Written', 'Storage', 'data', SSD],
  ['storage-ssd-health', 'SSD Health', 'Storage', 'load', SSD],
  ['storage-ssd-spare', 'SSD Available Spare', 'Storage', 'load', SSD],
  ['storage-nvme-temp', 'NVMe Temperature', 'Storage', 'temperature', NVME],
  ['storage-nvme-read', 'NVMe Read Speed', 'Storage', 'throughput', NVME],
  ['storage-nvme-write', 'NVMe Write Speed', 'Storage', 'throughput', NVME],
  ['storage-nvme-written', 'NVMe Total Written', 'Storage', 'data', NVME],
  ['storage-nvme-health', 'NVMe Health', 'Storage', 'load', NVME],
  ['storage-nvme-spare', 'NVMe Available Spare', 'Storage', 'load', NVME],
  ['cooling-fan-cpu', 'CPU Fan', 'Motherboard', 'fan', BOARD],
  ['cooling-fan-sys1', 'System Fan #1', 'Motherboard', 'fan', BOARD],
  ['cooling-fan-sys2', 'System Fan #2', 'Motherboard', 'fan', BOARD],
  ['cooling-pump', 'AIO Water Pump', 'Motherboard', 'fan', BOARD],
  ['cooling-control-cpu', 'CPU Fan Control', 'Motherboard', 'load', BOARD],
  ['cooling-control-pump', 'Pump Control', 'Motherboard', 'load', BOARD],
];

export function demoSensorList(): SensorInfo[] {
  return ROWS.map(([id, name, category, sensorType, hardwareName]) => ({
    id,
    name,
    category,
    status: 'active',
    sensorType,
    source: 'libreHardwareMonitor',
    hardwareName,
  }));
}
