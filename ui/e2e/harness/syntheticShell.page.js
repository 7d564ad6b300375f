// Runs inside the page before its scripts (see syntheticShell.ts). It stands in for the
// desktop shell's bridge object and makes and delivers batches of readings itself, so the
// browser's timeline holds nothing but the page's own work. Plain JavaScript, because a
// function handed to the browser as text must not carry the helpers a TypeScript
// transpiler adds.
(() => {
  const sensors = window.syntheticSensors;
  const handlers = new Map();
  const emit = (event, payload) => {
    for (const handler of [...(handlers.get(event) ?? [])]) handler({ event, payload });
  };
  const bounds = {
    temperature: [35, 85],
    load: [0, 100],
    clock: [800, 5200],
    fan: [600, 2400],
    power: [5, 250],
    voltage: [0.8, 1.6],
  };
  const boundsOf = (sensor) => bounds[sensor.sensorType] ?? [0, 100];
  const values = sensors.map((sensor) => {
    const [low, high] = boundsOf(sensor);
    return low + Math.random() * (high - low);
  });
  let clock = Date.now();

  // A random walk per sensor: every value changes in every batch, as on a busy machine.
  const deliverBatch = () => {
    clock += 250;
    const readings = sensors.map((sensor, i) => {
      const [low, high] = boundsOf(sensor);
      values[i] = Math.min(high, Math.max(low, values[i] + (high - low) * 0.02 * (Math.random() - 0.5)));
      return { sensorId: sensor.id, temperature: values[i], timestamp: clock, confidence: 'high', source: 'libreHardwareMonitor' };
    });
    emit('sensor-readings', readings);
    emit('cpu-metrics', {
      clockSpeeds: {},
      usage: { 'cpu-total': 40 + Math.random() * 20 },
      packagePower: 65 + Math.random() * 10,
      powerAvailable: true,
    });
    emit('diagnostics-update', {
      bridgeRunning: true,
      bridgeConnected: true,
      bridgeElevated: true,
      bridgeFailed: false,
      bridgePath: '/synthetic/bridge',
      sensorCount: sensors.length,
      lastRefresh: clock,
      rawSensorNames: sensors.map((sensor) => sensor.name),
      hardwareList: ['Synthetic Hardware'],
      errorLog: '',
      rawSensorCount: sensors.length,
      parsedTemperatureCount: sensors.filter((sensor) => sensor.sensorType === 'temperature').length,
      ignoredSensorNames: [],
      bridgePid: 4242,
      lastPayloadTimestamp: clock,
      jsonParseErrors: 0,
    });
  };

  const shell = {
    invoke: (command) =>
      command === 'get_sensors' ? Promise.resolve(sensors) : Promise.reject(new Error(`Unknown command: ${command}`)),
    listen: (event, handler) => {
      const set = handlers.get(event) ?? new Set();
      set.add(handler);
      handlers.set(event, set);
      return Promise.resolve(() => void set.delete(handler));
    },
  };
  Object.defineProperty(window, 'calidraShell', { value: Object.freeze(shell) });

  // Sends `count` batches `intervalMs` apart (0: each as soon as the page is free), each
  // after a performance mark "{markPrefix}{n}" when a prefix is given; resolves once the
  // last one has reached the screen.
  window.syntheticShell = {
    runBatches: ({ count, intervalMs, markPrefix }) =>
      new Promise((resolve) => {
        const start = performance.now();
        let sent = 0;
        const next = () => {
          if (markPrefix !== undefined) performance.mark(`${markPrefix}${sent}`);
          deliverBatch();
          sent += 1;
          if (sent === count) requestAnimationFrame(() => setTimeout(resolve));
          else setTimeout(next, Math.max(0, start + sent * intervalMs - performance.now()));
        };
        next();
      }),
  };
})();
