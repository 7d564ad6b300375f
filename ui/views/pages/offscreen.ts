// One IntersectionObserver for every element that wants to know whether it is in view:
// hundreds of sensor cards share it rather than each holding an observer of its own.

type Listener = (offscreen: boolean) => void;

const listeners = new Map<Element, Listener>();
let observer: IntersectionObserver | undefined;

/**
 * Calls `onChange` with true when `element` leaves the screen and false when it comes
 * back; the first call comes soon after observing. Returns the way to stop. A browser
 * without IntersectionObserver never reports anything off screen.
 */
export function observeOffscreen(element: Element, onChange: Listener): () => void {
  if (typeof IntersectionObserver === 'undefined') return () => {};
  observer ??= new IntersectionObserver((entries) => {
    for (const entry of entries) listeners.get(entry.target)?.(!entry.isIntersecting);
  });
  listeners.set(element, onChange);
  observer.observe(element);
  return () => {
    listeners.delete(element);
    observer?.unobserve(element);
  };
}
