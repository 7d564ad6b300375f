// The rail's icons, each 20 x 20 and drawn in the current text colour.
const small = { width: 20, height: 20, viewBox: '0 0 20 20', fill: 'none', stroke: 'currentColor', strokeWidth: 1.5 };
const large = {
  width: 20,
  height: 20,
  viewBox: '0 0 24 24',
  fill: 'none',
  stroke: 'currentColor',
  strokeWidth: 1.8,
  strokeLinecap: 'round',
  strokeLinejoin: 'round',
} as const;

export const dashboardIcon = (
  <svg {...small} aria-hidden="true">
    <rect x="2.5" y="2.5" width="6" height="6" rx="1.5" />
    <rect x="11.5" y="2.5" width="6" height="6" rx="1.5" />
    <rect x="2.5" y="11.5" width="6" height="6" rx="1.5" />
    <rect x="11.5" y="11.5" width="6" height="6" rx="1.5" />
  </svg>
);

export const sensorsIcon = (
  <svg {...small} aria-hidden="true">
    <rect x="2.5" y="3" width="15" height="14" rx="1.5" />
    <path d="M2.5 7.5h15M2.5 12h15M8 7.5V17" strokeWidth="1" />
  </svg>
);

export const cpuIcon = (
  <svg {...small} aria-hidden="true">
    <rect x="4.5" y="4.5" width="11" height="11" rx="2" />
    <rect x="7.5" y="7.5" width="5" height="5" rx="0.5" />
    <path d="M8 2v2.5M12 2v2.5M8 15.5V18M12 15.5V18M2 8h2.5M2 12h2.5M15.5 8H18M15.5 12H18" strokeWidth="1" />
  </svg>
);

export const gpuIcon = (
  <svg {...small} aria-hidden="true">
    <rect x="3.5" y="5" width="14.5" height="10" rx="1.5" />
    <circle cx="8" cy="10" r="2.5" />
    <circle cx="13.5" cy="10" r="2.5" />
    <path d="M1.5 8h2M1.5 12h2" strokeWidth="1" />
  </svg>
);

export const storageIcon = (
  <svg {...small} aria-hidden="true">
    <rect x="3" y="3" width="14" height="14" rx="2.5" />
    <circle cx="10" cy="10" r="4" />
    <circle cx="10" cy="10" r="0.8" fill="currentColor" />
    <path d="M12.5 14.5l2-2" strokeWidth="1" />
  </svg>
);

export const coolingIcon = (
  <svg {...small} aria-hidden="true">
    <circle cx="10" cy="10" r="2" />
    <path
      d="M10 2.5v3.5M10 14v3.5M2.5 10h3.5M14 10h3.5M4.7 4.7l2.5 2.5M12.8 12.8l2.5 2.5M4.7 15.3l2.5-2.5M12.8 7.2l2.5-2.5"
      strokeWidth="1.2"
    />
  </svg>
);

export const chartsIcon = (
  <svg {...small} aria-hidden="true">
    <path d="M3 3v14h14" />
    <path d="M6 13l3.5-4 3 2.5L17 6" strokeLinejoin="round" />
  </svg>
);

export const alertsIcon = (
  <svg {...small} aria-hidden="true">
    <path d="M10 3L2.5 16.5h15z" strokeLinejoin="round" />
    <path d="M10 8.5v3.5" />
    <circle cx="10" cy="14.2" r="0.6" fill="currentColor" />
  </svg>
);

export const diagnosticsIcon = (
  <svg {...large} aria-hidden="true">
    <path d="M2 12h4l2.5-6 4 12 3-9 2 3H22" />
  </svg>
);

export const settingsIcon = (
  <svg {...large} aria-hidden="true">
    <circle cx="12" cy="12" r="3" />
    <path d="M19.4 15a1.65 1.65 0 0 0 .33 1.82l.06.06a2 2 0 1 1-2.83 2.83l-.06-.06a1.65 1.65 0 0 0-1.82-.33 1.65 1.65 0 0 0-1 1.51V21a2 2 0 1 1-4 0v-.09A1.65 1.65 0 0 0 9 19.4a1.65 1.65 0 0 0-1.82.33l-.06.06a2 2 0 1 1-2.83-2.83l.06-.06A1.65 1.65 0 0 0 4.68 15a1.65 1.65 0 0 0-1.51-1H3a2 2 0 1 1 0-4h.09A1.65 1.65 0 0 0 4.6 9a1.65 1.65 0 0 0-.33-1.82l-.06-.06a2 2 0 1 1 2.83-2.83l.06.06A1.65 1.65 0 0 0 9 4.68a1.65 1.65 0 0 0 1-1.51V3a2 2 0 1 1 4 0v.09a1.65 1.65 0 0 0 1 1.51 1.65 1.65 0 0 0 1.82-.33l.06-.06a2 2 0 1 1 2.83 2.83l-.06.06A1.65 1.65 0 0 0 19.4 9a1.65 1.65 0 0 0 1.51 1H21a2 2 0 1 1 0 4h-.09a1.65 1.65 0 0 0-1.51 1z" />
  </svg>
);
