// While nobody can see the page (the window hidden, minimised or in the tray, a browser tab
// in the background) the stores keep taking every batch, for alerts and history, but the
// views are not told: they would lay out and paint for no one. On the next show each view
// catches up at once with the newest state.

export function isPageVisible(): boolean {
  return document.visibilityState !== 'hidden';
}

export function subscribeToVisibility(listener: () => void): () => void {
  document.addEventListener('visibilitychange', listener);
  return () => document.removeEventListener('visibilitychange', listener);
}

/**
 * A store's `subscribe` that holds changes back while the page is hidden and, at the next
 * show, passes on the last of them.
 */
export function whileVisible<Args extends unknown[]>(
  subscribe: (listener: (...args: Args) => void) => () => void,
): (listener: (...args: Args) => void) => () => void {
  return (listener) => {
    let missed: Args | null = null;
    const stopChanges = subscribe((...args) => {
      if (isPageVisible()) listener(...args);
      else missed = args;
    });
    const stopVisibility = subscribeToVisibility(() => {
      if (missed === null || !isPageVisible()) return;
      const last = missed;
      missed = null;
      listener(...last);
    });
    return () => {
      stopChanges();
      stopVisibility();
    };
  };
}
