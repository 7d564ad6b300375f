// Scenarios for the fake sensor bridge with as many sensors as a test wants: a discovery
// and batches of readings written out line by line in the bridge's own wire format (the
// fake sends each `send` line as it is).

const CATEGORIES = ['CPU', 'GPU', 'Storage', 'Motherboard', 'Other'];
const KINDS = [
  { type: 'Temperature', low: 35, high: 85 },
  { type: 'Load', low: 0, high: 100 },
  { type: 'Clock', low: 800, high: 5200 },
  { type: 'Fan', low: 600, high: 2400 },
  { type: 'Power', low: 5, high: 250 },
  { type: 'Voltage', low: 0.8, high: 1.6 },
] as const;

interface SyntheticSensor {
  id: string;
  kind: (typeof KINDS)[number];
}

/** `count` sensors spread evenly over every category and six kinds; names "Sensor {n}". */
function sensors(count: number): SyntheticSensor[] {
  return Array.from({ length: count }, (_, i) => ({
    id: `sensor-${i}`,
    kind: KINDS[Math.floor(i / CATEGORIES.length) % KINDS.length] as (typeof KINDS)[number],
  }));
}

function discoveryLine(all: readonly SyntheticSensor[]): string {
  return JSON.stringify({
    type: 'discovery',
    sensors: all.map((sensor, i) => ({
      id: sensor.id,
      name: `Sensor ${i}`,
      sensorType: sensor.kind.type,
      identifier: `/synthetic/${sensor.id}`,
      parent: '/synthetic',
      hardwareName: 'Synthetic Hardware',
      category: CATEGORIES[i % CATEGORIES.length],
    })),
    hardware: [{ identifier: '/synthetic', name: 'Synthetic Hardware', hardwareType: 'Cpu' }],
    isElevated: true,
  });
}

/** One stretch of batches sent `intervalMs` apart. */
export interface BatchStretch {
  count: number;
  intervalMs: number;
}

/**
 * A scenario: connect, discover `sensorCount` sensors, wait `settleMs` (time for a page to
 * open and listen), then the stretches of batches in order. Every value takes a small
 * random step in every batch, as on a busy machine.
 */
export function syntheticScenario(sensorCount: number, settleMs: number, stretches: readonly BatchStretch[]): string {
  const all = sensors(sensorCount);
  const values = all.map(({ kind }) => kind.low + Math.random() * (kind.high - kind.low));
  const lines = ['connect', 'heartbeat', `send ${discoveryLine(all)}`, `sleep ${settleMs}`];
  for (const { count, intervalMs } of stretches) {
    for (let n = 0; n < count; n++) {
      const readings = all.map(({ id, kind }, i) => {
        const step = (kind.high - kind.low) * 0.02 * (Math.random() - 0.5);
        values[i] = Math.min(kind.high, Math.max(kind.low, (values[i] as number) + step));
        return { sensorId: id, value: Math.round((values[i] as number) * 100) / 100, sensorType: kind.type };
      });
      lines.push(`send ${JSON.stringify({ type: 'readings', readings })}`, `sleep ${intervalMs}`);
    }
  }
  return `${lines.join('\n')}\n`;
}

const QUIET_HEARTBEAT_MS = 2_000;

/**
 * Discovery of `sensorCount` sensors and then no readings for `durationMs`, only the
 * heartbeats that keep the monitor from taking the quiet bridge for a stalled one.
 */
export function quietScenario(sensorCount: number, durationMs: number): string {
  const lines = ['connect', 'heartbeat', `send ${discoveryLine(sensors(sensorCount))}`];
  for (let elapsed = 0; elapsed < durationMs; elapsed += QUIET_HEARTBEAT_MS)
    lines.push(`sleep ${QUIET_HEARTBEAT_MS}`, 'heartbeat');
  return `${lines.join('\n')}\n`;
}
