// The page's only road to the back end: the bridge object both desktop shells inject
// before any page script runs (docs/ipc.md).

export interface ShellEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface CalidraShell {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: ShellEvent) => void): Promise<() => void>;
  /** The system the shell runs on; absent in shells that predate it. */
  platform?: 'linux' | 'windows';
}

declare global {
  interface Window {
    calidraShell?: CalidraShell;
  }
}

function shell(): CalidraShell | undefined {
  return typeof window === 'undefined' ? undefined : window.calidraShell;
}

export function isDesktopShell(): boolean {
  return shell() != null;
}

/** The system the desktop shell runs on; undefined outside one. */
export function shellPlatform(): CalidraShell['platform'] {
  return shell()?.platform;
}

export function invokeCommand<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = shell();
  if (!bridge) return Promise.reject(new Error(`No desktop shell to run "${name}"`));
  return bridge.invoke(name, args) as Promise<T>;
}

export type Unsubscribe = () => void;

export async function listenEvent<T>(name: string, handler: (event: ShellEvent<T>) => void): Promise<Unsubscribe> {
  const bridge = shell();
  if (!bridge) throw new Error(`No desktop shell to listen for "${name}"`);
  // The local flag silences the handler at once, even if the shell were to deliver one
  // more event while it drops its own registration.
  let active = true;
  const unlisten = await bridge.listen(name, (event) => {
    if (active) handler(event as ShellEvent<T>);
  });
  return () => {
    active = false;
    unlisten();
  };
}
