// Cost of one batch through the sensor store: 300 sensors, each with a full 900-entry
// history, alert evaluation included. Prints the median time per batch.
import { createAlertStore } from '../state/alertStore';
import type { SensorInfo, SensorReading } from '../state/records';
import { createSensorStore, HISTORY_LIMIT } from '../state/sensorStore';
import { createSettingsStore } from '../state/settingsStore';
import { memoryStorage } from '../state/tests/fixtures';

const SENSOR_COUNT = 300;
const WARMUP_BATCHES = 200;
const MEASURED_BATCHES = 2000;

const settings = createSettingsStore(() => memoryStorage());
const store = createSensorStore(settings, createAlertStore());

const sensors: SensorInfo[] = Array.from({ length: SENSOR_COUNT }, (_, i) => ({
  id: `sensor-${i}`,
  name: `Sensor ${i}`,
  category: 'CPU',
  status: 'active',
  sensorType: 'temperature',
  source: 'libreHardwareMonitor',
  hardwareName: 'Bench CPU',
}));
store.getState().setSensors(sensors);

let clock = 1_700_000_000_000;
function batch(): SensorReading[] {
  clock += 1000;
  // A few sensors swing across the thresholds so alerts are raised, changed and withdrawn.
  return sensors.map((sensor, i) => ({
    sensorId: sensor.id,
    temperature: i % 50 === 0 ? 60 + ((clock / 1000 + i) % 4) * 12 : 40 + (i % 20),
    timestamp: clock,
    confidence: 'high',
    source: 'libreHardwareMonitor',
  }));
}

for (let i = 0; i < HISTORY_LIMIT + WARMUP_BATCHES; i++) store.getState().addReadings(batch());

const times: number[] = [];
for (let i = 0; i < MEASURED_BATCHES; i++) {
  const readings = batch();
  const start = performance.now();
  store.getState().addReadings(readings);
  times.push(performance.now() - start);
}
times.sort((a, b) => a - b);
const at = (q: number) => (times[Math.floor(q * (times.length - 1))] as number).toFixed(3);
console.log(
  `addReadings: ${SENSOR_COUNT} sensors x ${HISTORY_LIMIT} entries, ${MEASURED_BATCHES} batches: ` +
    `median ${at(0.5)} ms, p90 ${at(0.9)} ms per batch (target < 1 ms)`,
);
