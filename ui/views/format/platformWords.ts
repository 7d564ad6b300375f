// The words for what the program does on the system it runs on. Windows keeps its own
// terms (UAC, Administrator, Windows alerts); on Linux the bridge is raised through pkexec
// and a polkit prompt to root, alerts go to the desktop's notification service, and the
// program starts when the user logs in. A page outside the shell keeps the Windows words.
import { shellPlatform } from '../../state/backendClient';

export interface PlatformWords {
  launchOnStartup: string;
  notifications: string;
  elevated: string;
  /** The banner over the CPU-only mode after the bridge's elevation was refused. */
  elevationTitle: string;
  elevationNeeded: { privilege: string; rest: string };
  elevationHint: { action: string; rest: string };
  /** The badge of a sensor that the bridge read; the wire value names the Windows library. */
  bridgeSourceBadge: string;
}

const WINDOWS: PlatformWords = {
  launchOnStartup: 'Automatically start Calidra with Windows.',
  notifications: 'Receive Windows system alerts on threshold breach.',
  elevated: 'Elevated (Admin)',
  elevationTitle: 'Administrator Permission Required',
  elevationNeeded: {
    privilege: 'Administrator privileges',
    rest: ' to access hardware thermal sensors via LibreHardwareMonitor. Temperature readings are unavailable.',
  },
  elevationHint: {
    action: 'restart Calidra',
    rest: ' and accept the elevation (UAC) prompt to enable full hardware monitoring.',
  },
  bridgeSourceBadge: 'LHM',
};

const LINUX: PlatformWords = {
  launchOnStartup: 'Automatically start Calidra when you log in.',
  notifications: "Receive alerts through the desktop's notification service on threshold breach.",
  elevated: 'Elevated (root)',
  elevationTitle: 'Root Permission Required',
  elevationNeeded: {
    privilege: 'root privileges',
    rest: ' for its sensor bridge to read these hardware sensors. Temperature readings are unavailable.',
  },
  elevationHint: {
    action: 'restart Calidra',
    rest: ' and authenticate in the polkit prompt that pkexec shows to enable full hardware monitoring.',
  },
  bridgeSourceBadge: 'sysfs',
};

export function platformWords(platform = shellPlatform()): PlatformWords {
  return platform === 'linux' ? LINUX : WINDOWS;
}
