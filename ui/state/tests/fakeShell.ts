import { vi } from 'vitest';
import type { CalidraShell, ShellEvent } from '../backendClient';

type Handler = (event: ShellEvent) => void;

/**
 * A stand-in for the object the desktop shell injects. Each listen resolves on its own
 * microtask unless held back with `holdRegistrations`, and `get_sensors` and
 * `get_diagnostics` answer with whatever `sensorsAnswer` and `diagnosticsAnswer` return at
 * the time of the call.
 */
export function fakeShell() {
  const handlers = new Map<string, Set<Handler>>();
  const unlistened: string[] = [];
  const held: (() => void)[] = [];
  let holding = false;
  let failListen = new Set<string>();
  const shell = {
    sensorsAnswer: (): Promise<unknown> => Promise.resolve([]),
    diagnosticsAnswer: (): Promise<unknown> => Promise.resolve(null),
    invoke: vi.fn((command: string) => {
      if (command === 'get_sensors') return shell.sensorsAnswer();
      if (command === 'get_diagnostics') return shell.diagnosticsAnswer();
      return Promise.reject(new Error(`unknown command ${command}`));
    }),
    listen: vi.fn((event: string, handler: Handler) => {
      if (failListen.has(event)) return Promise.reject(new Error('no such event'));
      return new Promise<() => void>((resolve) => {
        const register = () => {
          const set = handlers.get(event) ?? new Set();
          set.add(handler);
          handlers.set(event, set);
          resolve(() => {
            if (set.delete(handler)) unlistened.push(event);
          });
        };
        if (holding) held.push(register);
        else register();
      });
    }),
    emit(event: string, payload: unknown) {
      for (const handler of [...(handlers.get(event) ?? [])]) handler({ event, payload });
    },
    listenerCount: (event: string) => handlers.get(event)?.size ?? 0,
    unlistened,
    holdRegistrations: () => void (holding = true),
    releaseRegistrations: () => {
      holding = false;
      for (const register of held.splice(0)) register();
    },
    failListenFor: (...events: string[]) => void (failListen = new Set(events)),
    sensorCalls: () => shell.invoke.mock.calls.filter(([command]) => command === 'get_sensors').length,
  };
  return shell satisfies CalidraShell & Record<string, unknown>;
}
