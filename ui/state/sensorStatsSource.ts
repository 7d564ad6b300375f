// Where the Sensors page's figures come from while it is open: the back end's session
// figures, asked for every STATS_REFRESH_MS, or the demo readings gathered here.
import { invokeCommand } from './backendClient';
import type { BackendClient, StopSource } from './liveDataSource';
import type { SensorStore } from './sensorStore';
import type { SensorStats, SensorStatsStore } from './sensorStats';

export const STATS_REFRESH_MS = 1_000;

export function startBackendStats(
  stats: SensorStatsStore,
  client: Pick<BackendClient, 'invokeCommand'> = { invokeCommand },
): StopSource {
  let stopped = false;
  const refresh = () =>
    client.invokeCommand<Record<string, SensorStats>>('get_sensor_stats').then(
      (answer) => !stopped && stats.getState().setStats(answer),
      (error: unknown) => !stopped && console.error('[SensorStats] Failed to read sensor statistics:', error),
    );
  void refresh();
  const timer = setInterval(refresh, STATS_REFRESH_MS);
  return () => {
    stopped = true;
    clearInterval(timer);
  };
}

export function startDemoStats(stats: SensorStatsStore, sensors: SensorStore): StopSource {
  return sensors.subscribe((state, previous) => {
    if (state.latestReadings === previous.latestReadings) return;
    stats.getState().addReadings([...state.latestReadings.values()], Date.now());
  });
}

/** Starts the figures again: the back end's, or the ones gathered here. */
export async function resetStats(
  stats: SensorStatsStore,
  demo: boolean,
  client: Pick<BackendClient, 'invokeCommand'> = { invokeCommand },
): Promise<void> {
  if (demo) {
    stats.getState().clear();
    return;
  }
  await client.invokeCommand('reset_sensor_stats');
  stats.getState().setStats(await client.invokeCommand<Record<string, SensorStats>>('get_sensor_stats'));
}
