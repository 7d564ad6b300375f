// Hands the desktop preferences to the back end, which acts on them: launch at log-in
// and closing to the tray. For launch at log-in the back end's autostart entry is the
// truth, so the switch starts from it and then shows what each change really did.
import { invokeCommand } from './backendClient';
import type { SettingsStore } from './settingsStore';

export interface CommandClient {
  invokeCommand<T>(name: string, args?: Record<string, unknown>): Promise<T>;
}

const logFailure = (what: string) => (error: unknown) => console.error(`[DesktopPreferences] ${what}:`, error);

/** Only inside a desktop shell. Returns the stop. */
export function startDesktopPreferenceSync(
  settings: SettingsStore,
  client: CommandClient = { invokeCommand },
): () => void {
  let stopped = false;
  // What the back end last said; a store change to anything else is the user's.
  let launchOnStartup: boolean | undefined;
  // Counts the user's changes: an answer to a request older than the latest change is stale.
  let userChanges = 0;

  const show = (enabled: boolean) => {
    launchOnStartup = enabled;
    if (!stopped && settings.getState().startWithWindows !== enabled) settings.getState().setStartWithWindows(enabled);
  };
  const follow = (request: Promise<boolean>, onFailure: (error: unknown) => void) => {
    const requestedAfter = userChanges;
    request.then((enabled) => {
      if (requestedAfter === userChanges) show(enabled);
    }, onFailure);
  };
  const readLaunchOnStartup = () =>
    follow(client.invokeCommand<boolean>('get_launch_on_startup'), logFailure('Cannot read launch on start-up'));
  const changeLaunchOnStartup = (enabled: boolean) =>
    follow(client.invokeCommand<boolean>('set_launch_on_startup', { enabled }), (error) => {
      logFailure('Cannot change launch on start-up')(error);
      readLaunchOnStartup();
    });
  const changeMinimizeToTray = (enabled: boolean) =>
    client.invokeCommand('set_minimize_to_tray', { enabled }).catch(logFailure('Cannot change minimize to tray'));

  readLaunchOnStartup();
  void changeMinimizeToTray(settings.getState().minimizeToTray);

  const unsubscribe = settings.subscribe((state, previous) => {
    if (state.startWithWindows !== previous.startWithWindows && state.startWithWindows !== launchOnStartup) {
      userChanges += 1;
      changeLaunchOnStartup(state.startWithWindows);
    }
    if (state.minimizeToTray !== previous.minimizeToTray) void changeMinimizeToTray(state.minimizeToTray);
  });

  return () => {
    stopped = true;
    unsubscribe();
  };
}
