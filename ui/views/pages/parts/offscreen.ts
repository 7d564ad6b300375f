// One IntersectionObserver for every element that wants to know whether it is in view:
// hundreds of sensor cards share it rather than each holding an observer of its own.
//
// The observer computes every target on every rendered frame. An element whose content the
// browser skips (content-visibility: auto, well out of view) is off screen for sure, so it
// leaves the observer until the browser renders it again: of hundreds of cards, only the
// few dozen near the view are computed.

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
  const active = observer;
  listeners.set(element, onChange);
  active.observe(element);
  const onSkippedChange = (event: Event) => {
    if ((event as ContentVisibilityAutoStateChangeEvent).skipped) {
      active.unobserve(element);
      onChange(true);
    } else {
      active.observe(element);
    }
  };
  element.addEventListener('contentvisibilityautostatechange', onSkippedChange);
  return () => {
    element.removeEventListener('contentvisibilityautostatechange', onSkippedChange);
    listeners.delete(element);
    active.unobserve(element);
  };
}
