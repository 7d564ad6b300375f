import { afterEach, describe, expect, it, vi } from 'vitest';
import { startDesktopPreferenceSync } from '../desktopPreferences';
import { createSettingsStore } from '../settingsStore';
import { memoryStorage } from './fixtures';

/** A back end whose autostart entry is a flag, answering each command when told to. */
function harness({ entry = false, stored = {} as { startWithWindows?: boolean; minimizeToTray?: boolean } } = {}) {
  const settings = createSettingsStore(() => memoryStorage());
  if (stored.startWithWindows !== undefined) settings.getState().setStartWithWindows(stored.startWithWindows);
  if (stored.minimizeToTray !== undefined) settings.getState().setMinimizeToTray(stored.minimizeToTray);
  const backend = { entry, failWrites: false, ignoreWrites: false };
  const pending: (() => void)[] = [];
  const invokeCommand = vi.fn(
    (name: string, args: Record<string, unknown> = {}) =>
      new Promise<unknown>((resolve, reject) => {
        pending.push(() => {
          if (name === 'get_launch_on_startup') return resolve(backend.entry);
          if (name === 'set_minimize_to_tray') return resolve(null);
          if (backend.failWrites) return reject(new Error('Cannot change launch on start-up: disk full'));
          if (!backend.ignoreWrites) backend.entry = args.enabled as boolean;
          resolve(backend.entry);
        });
      }),
  );
  const answerAll = async () => {
    while (pending.length > 0) {
      pending.shift()?.();
      await Promise.resolve();
      await Promise.resolve();
    }
  };
  const client = { invokeCommand: invokeCommand as <T>(name: string, args?: Record<string, unknown>) => Promise<T> };
  const stop = startDesktopPreferenceSync(settings, client);
  const calls = () => invokeCommand.mock.calls.map(([name, args]) => (args ? `${name} ${JSON.stringify(args)}` : name));
  const switchState = () => settings.getState().startWithWindows;
  return { settings, backend, answerAll, stop, calls, switchState };
}

afterEach(() => vi.restoreAllMocks());

describe('desktop preference sync', () => {
  it.each([
    [false, true],
    [true, false],
  ])('starts the switch from the entry (entry %s, stored %s)', async (entry, stored) => {
    const { answerAll, calls, switchState } = harness({ entry, stored: { startWithWindows: stored } });
    await answerAll();
    expect(switchState()).toBe(entry);
    expect(calls()).toEqual(['get_launch_on_startup', 'set_minimize_to_tray {"enabled":false}']);
  });

  it('tells the back end the tray preference at start and on every change', async () => {
    const { settings, answerAll, calls } = harness({ stored: { minimizeToTray: true } });
    settings.getState().setMinimizeToTray(false);
    settings.getState().setMinimizeToTray(true);
    await answerAll();
    expect(calls().filter((call) => call.startsWith('set_minimize_to_tray'))).toEqual([
      'set_minimize_to_tray {"enabled":true}',
      'set_minimize_to_tray {"enabled":false}',
      'set_minimize_to_tray {"enabled":true}',
    ]);
  });

  it('changes the entry when the user flips the switch, and shows what it became', async () => {
    const { settings, backend, answerAll, calls, switchState } = harness();
    await answerAll();
    settings.getState().setStartWithWindows(true);
    await answerAll();
    expect(backend.entry).toBe(true);
    expect(calls()).toContain('set_launch_on_startup {"enabled":true}');

    backend.ignoreWrites = true;
    settings.getState().setStartWithWindows(false);
    await answerAll();
    expect(switchState()).toBe(true);
  });

  it('reads the entry again when a change fails', async () => {
    const { settings, backend, answerAll, calls, switchState } = harness();
    await answerAll();
    backend.failWrites = true;
    vi.spyOn(console, 'error').mockImplementation(() => {});
    settings.getState().setStartWithWindows(true);
    await answerAll();
    expect(switchState()).toBe(false);
    expect(calls().slice(-2)).toEqual(['set_launch_on_startup {"enabled":true}', 'get_launch_on_startup']);
    expect(console.error).toHaveBeenCalledOnce();
  });

  // The browser shell answers on several threads, so a stale answer may come last.
  it('ignores answers to requests older than the latest flip of the switch', async () => {
    const { settings, backend, answerAll } = harness();
    const shown: boolean[] = [];
    settings.subscribe((state, previous) => {
      if (state.startWithWindows !== previous.startWithWindows) shown.push(state.startWithWindows);
    });
    settings.getState().setStartWithWindows(true);
    settings.getState().setStartWithWindows(false);
    await answerAll();
    expect(shown).toEqual([true, false]);
    expect(backend.entry).toBe(false);
  });

  it('changes nothing once stopped', async () => {
    const { settings, stop, answerAll, calls, switchState } = harness({ entry: true });
    stop();
    await answerAll();
    settings.getState().setMinimizeToTray(true);
    expect(switchState()).toBe(false);
    expect(calls()).toHaveLength(2);
  });
});
