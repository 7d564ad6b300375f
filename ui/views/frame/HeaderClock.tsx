import { useEffect, useState, useSyncExternalStore } from 'react';
import { isPageVisible, subscribeToVisibility } from '../../state/pageVisibility';
import { formatReadingTime } from '../format/time';

export const CLOCK_PERIOD_MS = 1000;

/**
 * Its own element, so its once-a-second redraw never redraws the header around it. It
 * stops while the page cannot be seen and shows the time again as soon as it can.
 */
export function HeaderClock() {
  const [now, setNow] = useState(() => Date.now());
  const visible = useSyncExternalStore(subscribeToVisibility, isPageVisible);
  useEffect(() => {
    if (!visible) return;
    const tick = () => setNow(Date.now());
    const catchUp = setTimeout(tick, 0);
    const timer = setInterval(tick, CLOCK_PERIOD_MS);
    return () => {
      clearTimeout(catchUp);
      clearInterval(timer);
    };
  }, [visible]);
  return <time className="header-clock">{formatReadingTime(now)}</time>;
}
