// Stands in for the back end when demo mode is on or no desktop shell is present: slow
// sine waves, noise, occasional temperature spikes and a few per-sensor rules, computed on
// demand whenever it is polled.
import { demoSensorList } from './demoSensorList';
import type { CpuMetrics, SensorInfo, SensorReading } from './records';

interface CategoryRange {
  min: number;
  max: number;
  baseFrequency: number;
}

const CATEGORY_RANGES: Readonly<Record<string, CategoryRange>> = {
  CPU: { min: 45, max: 85, baseFrequency: 0.3 },
  GPU: { min: 55, max: 95, baseFrequency: 0.2 },
  Storage: { min: 30, max: 55, baseFrequency: 0.1 },
  Motherboard: { min: 30, max: 50, baseFrequency: 0.08 },
  Other: { min: 35, max: 65, baseFrequency: 0.15 },
};

interface SpikeState {
  active: boolean;
  magnitude: number;
  decayRate: number;
  remaining: number;
}

/** A stable phase in [0, 1] per id, so sensors drift apart yet keep their step across starts. */
export function idPhase(id: string): number {
  let h = 0;
  for (let i = 0; i < id.length; i++) h = (Math.imul(h, 31) + id.charCodeAt(i)) | 0;
  return Math.abs(h) / 2147483647;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const roundTo = (v: number, decimals: number) => {
  const scale = 10 ** decimals;
  return Math.round(v * scale) / scale;
};

export interface DemoSimulatorOptions {
  now?: () => number;
  random?: () => number;
}

export class DemoSimulator {
  private readonly now: () => number;
  private readonly random: () => number;
  private startTime: number;
  private sensors: SensorInfo[];
  private spikes = new Map<string, SpikeState>();
  private totals = new Map<string, number>();

  constructor({ now = Date.now, random = Math.random }: DemoSimulatorOptions = {}) {
    this.now = now;
    this.random = random;
    this.startTime = now();
    this.sensors = demoSensorList();
  }

  discoverSensors(): SensorInfo[] {
    return this.sensors.map((sensor) => ({ ...sensor }));
  }

  getElapsedSeconds(): number {
    return (this.now() - this.startTime) / 1000;
  }

  reset(): void {
    this.startTime = this.now();
    this.sensors = demoSensorList();
    this.spikes.clear();
    this.totals.clear();
  }

  pollReadings(): SensorReading[] {
    const t = this.getElapsedSeconds();
    const timestamp = this.now();
    return this.sensors
      .filter((sensor) => sensor.status === 'active')
      .map((sensor) => {
        const value = this.sensorValue(sensor, t);
        return {
          sensorId: sensor.id,
          temperature: roundTo(value, sensor.sensorType === 'voltage' ? 3 : 1),
          timestamp,
          confidence: 'high',
          source: 'libreHardwareMonitor',
        };
      });
  }

  getCpuClockSpeeds(): Record<string, number> {
    const t = this.getElapsedSeconds();
    const clocks: Record<string, number> = {};
    for (const core of this.cpuCores()) {
      const phi = idPhase(core.id) * 2 * Math.PI;
      clocks[core.id] = clamp(Math.round(4200 + 1000 * Math.sin(0.4 * t + phi) + this.noise(200)), 3200, 5200);
    }
    return clocks;
  }

  getCpuUsage(): Record<string, number> {
    const t = this.getElapsedSeconds();
    const usage: Record<string, number> = {};
    let sum = 0;
    const cores = this.cpuCores();
    for (const core of cores) {
      const phi = idPhase(core.id) * 2 * Math.PI;
      let u = 35 + 30 * Math.sin(0.25 * t + phi) + this.noise(10);
      if (this.random() < 0.08) u += 20 + 30 * this.random();
      const rounded = roundTo(clamp(u, 5, 95), 1);
      usage[core.id] = rounded;
      sum += rounded;
    }
    usage['cpu-total'] = roundTo(sum / cores.length, 1);
    return usage;
  }

  getCpuPowerDraw(): number {
    const t = this.getElapsedSeconds();
    let p = 55 + 40 * Math.sin(0.2 * t) + this.noise(10);
    if (this.random() < 0.05) p += 15 + 20 * this.random();
    return roundTo(clamp(p, 15, 125), 1);
  }

  getCpuMetrics(): CpuMetrics {
    return {
      clockSpeeds: this.getCpuClockSpeeds(),
      usage: this.getCpuUsage(),
      packagePower: this.getCpuPowerDraw(),
      powerAvailable: true,
    };
  }

  private cpuCores(): SensorInfo[] {
    return this.sensors.filter((sensor) => sensor.category === 'CPU' && sensor.id.startsWith('cpu-core'));
  }

  private noise(amplitude: number): number {
    return (this.random() - 0.5) * amplitude;
  }

  private sensorValue(sensor: SensorInfo, t: number): number {
    const { id, category } = sensor;
    const phi = idPhase(id) * 2 * Math.PI;
    const o = (Math.sin(0.15 * t + phi) + 0.3 * Math.sin(0.4 * t + 1.3 * phi)) / 1.3;

    switch (sensor.sensorType) {
      case 'temperature': {
        const { min, max, baseFrequency: f } = CATEGORY_RANGES[category] ?? (CATEGORY_RANGES.Other as CategoryRange);
        const wave = (Math.sin(f * t + phi) + 0.3 * Math.sin(2.7 * f * t + 1.3 * phi)) / 1.3;
        const v = (min + max) / 2 + ((max - min) / 2) * 0.6 * wave + this.noise(4) + this.spike(id);
        return clamp(v, min, max + 15);
      }
      case 'clock':
        if (category === 'CPU') return clamp(4200 + 1000 * o + this.noise(100), 3200, 5200);
        if (category === 'GPU' && id.includes('memory')) return clamp(7000 + 1000 * o + this.noise(50), 6000, 8000);
        if (category === 'GPU') return clamp(1800 + 400 * o + this.noise(30), 1400, 2200);
        return 100 + 20 * o;
      case 'load':
        if (id.includes('health')) return Math.max(1, 98 - Math.max(0, Math.floor(t / 1000)));
        if (id.includes('spare')) return 100;
        if (id.includes('control')) return clamp(70 + 30 * o, 0, 100);
        return clamp(45 + 40 * o + this.noise(10), 0, 100);
      case 'power':
        if (category === 'CPU') return clamp(70 + 55 * o + this.noise(5), 15, 125);
        if (category === 'GPU') return clamp(175 + 145 * o + this.noise(10), 30, 320);
        return 10 + 5 * o;
      case 'voltage':
        return clamp(1.25 + 0.15 * o + this.noise(0.02), 0.8, 1.6);
      case 'fan':
        if (id.includes('cpu')) return clamp(1500 + 700 * o + this.noise(50), 800, 2200);
        if (id.includes('pump')) return clamp(3000 + 1000 * o + this.noise(20), 2000, 4000);
        if (id.includes('gpu')) return clamp(1500 + 1500 * o, 0, 3000);
        return clamp(1050 + 450 * o + this.noise(30), 600, 1500);
      case 'throughput':
        return Math.max(0, 250 + 250 * o + this.noise(20)) * 1024 * 1024;
      case 'data': {
        const total = (this.totals.get(id) ?? 5000 + idPhase(id) * 15000) + 0.01 + 0.09 * this.random();
        this.totals.set(id, total);
        return total;
      }
      default:
        return 50 + 25 * o;
    }
  }

  /** The extra degrees a temperature sensor gets from its spike on this poll. */
  private spike(id: string): number {
    let state = this.spikes.get(id);
    if (!state?.active) {
      if (this.random() >= 0.05) return 0;
      state = {
        active: true,
        magnitude: 10 + 5 * this.random(),
        decayRate: 0.7 + 0.2 * this.random(),
        remaining: 10 + Math.floor(5 * this.random()),
      };
      this.spikes.set(id, state);
    }
    const extra = state.magnitude;
    state.magnitude *= state.decayRate;
    state.remaining -= 1;
    if (state.remaining <= 0 || state.magnitude < 0.5) state.active = false;
    return extra;
  }
}

/** One simulator for the life of the user interface, so its clock and totals carry on. */
export const demoSimulator = new DemoSimulator();
