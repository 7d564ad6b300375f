// Where sensor data comes from while a monitoring page is open: the back end's events and
// its sensor list, or the demo simulator polled at the user's interval. Each start returns
// its stop; after a stop nothing that arrives late reaches the store.
import { invokeCommand, isDesktopShell, listenEvent, type ShellEvent, type Unsubscribe } from './backendClient';
import type { DemoSimulator } from './demoSimulator';
import { prefillHistory } from './historyPrefill';
import type { BridgeDiagnostics, CpuMetrics, SensorInfo, SensorReading } from './records';
import type { SensorStore } from './sensorStore';

export const LOADING_TIMEOUT_MS = 10_000;
export const DISCOVERY_RETRY_MS = 3_000;
export const SENSOR_REFRESH_MS = 30_000;

export interface BackendClient {
  invokeCommand<T>(name: string, args?: Record<string, unknown>): Promise<T>;
  listenEvent<T>(name: string, handler: (event: ShellEvent<T>) => void): Promise<Unsubscribe>;
}

const shellClient: BackendClient = { invokeCommand, listenEvent };

/** The demo simulator stands in when the user asks for it and wherever no desktop shell is. */
export function usesDemoData(demoMode: boolean): boolean {
  return demoMode || !isDesktopShell();
}

export type StopSource = () => void;

export function startBackendSource(store: SensorStore, client: BackendClient = shellClient): StopSource {
  let stopped = false;
  let discovered = false;
  const unsubscribes: Unsubscribe[] = [];
  const actions = () => store.getState();

  const loadingTimer = setTimeout(() => actions().setLoading(false), LOADING_TIMEOUT_MS);

  const subscribe = <T>(event: string, onPayload: (payload: T) => void) => {
    client
      .listenEvent<T>(event, ({ payload }) => !stopped && onPayload(payload))
      .then(
        (unsubscribe) => (stopped ? unsubscribe() : unsubscribes.push(unsubscribe)),
        (error: unknown) => console.error(`[useSensorPolling] Failed to listen for ${event}:`, error),
      );
  };

  subscribe<string>('backend-status', (status) => {
    if (status !== 'ready') return;
    client.invokeCommand<SensorInfo[]>('get_sensors').then(
      (sensors) => {
        if (stopped) return;
        actions().setSensors(sensors);
        actions().setLoading(false);
      },
      () => !stopped && actions().setLoading(false),
    );
  });

  // Until the first non-empty list, ask every 3 s; afterwards refresh every 30 s, each
  // non-empty answer restarting that period.
  let discoveryTimer: ReturnType<typeof setInterval>;
  const discover = () => {
    client.invokeCommand<SensorInfo[]>('get_sensors').then(
      (sensors) => {
        if (stopped || !Array.isArray(sensors) || sensors.length === 0) return;
        actions().setSensors(sensors);
        actions().setLoading(false);
        prefillHistory(store, client, sensors, Date.now()).catch((error: unknown) =>
          console.error('[useSensorPolling] Failed to read the recorded history:', error),
        );
        discovered = true;
        clearInterval(discoveryTimer);
        discoveryTimer = setInterval(discover, SENSOR_REFRESH_MS);
      },
      (error: unknown) => !stopped && console.error('[useSensorPolling] Failed to discover sensors:', error),
    );
  };
  discover();
  discoveryTimer = setInterval(() => !discovered && discover(), DISCOVERY_RETRY_MS);

  subscribe<SensorReading[]>('sensor-readings', (readings) => actions().addReadings(readings));
  subscribe<CpuMetrics>('cpu-metrics', (metrics) => actions().setCpuMetrics(metrics));
  // In the CPU-only fallback the back end announces its diagnostics once, at its start,
  // usually before any page listens, and that record is the one that tells of a refused
  // elevation. So the current record is also asked for once; an event that comes first is
  // newer and wins.
  let diagnosticsHeard = false;
  subscribe<BridgeDiagnostics>('diagnostics-update', (diagnostics) => {
    diagnosticsHeard = true;
    actions().setDiagnostics(diagnostics);
  });
  client.invokeCommand<BridgeDiagnostics>('get_diagnostics').then(
    (diagnostics) => !stopped && !diagnosticsHeard && actions().setDiagnostics(diagnostics),
    (error: unknown) => !stopped && console.error('[useSensorPolling] Failed to read diagnostics:', error),
  );

  return () => {
    stopped = true;
    clearTimeout(loadingTimer);
    clearInterval(discoveryTimer);
    for (const unsubscribe of unsubscribes.splice(0)) unsubscribe();
  };
}

/**
 * The back end's sensor list, asked for once, for a page that names sensors but starts no
 * source; an empty or failed answer, or a list that arrived meanwhile, leaves the store alone.
 */
export async function loadSensorList(store: SensorStore, client: BackendClient = shellClient): Promise<void> {
  try {
    const sensors = await client.invokeCommand<SensorInfo[]>('get_sensors');
    if (Array.isArray(sensors) && sensors.length > 0 && store.getState().discoveredSensors.length === 0) {
      store.getState().setSensors(sensors);
    }
  } catch (error) {
    console.error('[useSensorPolling] Failed to read the sensor list:', error);
  }
}

/** The demo source's start: the simulator's fixed sensor list. */
export function seedDemoSensors(store: SensorStore, simulator: DemoSimulator): void {
  store.getState().setSensors(simulator.discoverSensors());
  store.getState().setLoading(false);
}

/** One poll at once, then one every `intervalSeconds`. */
export function startDemoPolling(store: SensorStore, simulator: DemoSimulator, intervalSeconds: number): StopSource {
  const poll = () => {
    store.getState().addReadings(simulator.pollReadings());
    store.getState().setCpuMetrics(simulator.getCpuMetrics());
  };
  poll();
  const timer = setInterval(poll, intervalSeconds * 1000);
  return () => clearInterval(timer);
}
