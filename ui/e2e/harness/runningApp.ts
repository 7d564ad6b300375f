/**
 * The user interface served somewhere a browser can reach: the built files on a static
 * server, or the program's own browser shell.
 */
export interface RunningApp {
  /** Origin without a trailing slash, e.g. http://127.0.0.1:41234. */
  url: string;
  close(): Promise<void>;
}
