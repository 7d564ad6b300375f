import { useEffect, useState } from 'react';
import { formatReadingTime } from '../format/time';

export const CLOCK_PERIOD_MS = 1000;

/** Its own element, so its once-a-second redraw never redraws the header around it. */
export function HeaderClock() {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), CLOCK_PERIOD_MS);
    return () => clearInterval(timer);
  }, []);
  return <time className="header-clock">{formatReadingTime(now)}</time>;
}
