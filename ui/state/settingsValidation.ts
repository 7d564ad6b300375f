// The rules a preference change must pass; the first rule that fails names the error.
import type { ThresholdPair } from './thresholds';

export function validatePollingInterval(seconds: number): void {
  if (seconds < 1 || seconds > 60) throw new Error('Polling interval must be between 1 and 60 seconds');
  if (!Number.isFinite(seconds)) throw new Error('Polling interval must be a finite number');
}

export function validateThresholds(pair: ThresholdPair): void {
  const { warning, critical } = pair;
  if (!Number.isFinite(warning) || !Number.isFinite(critical)) {
    throw new Error('Threshold values must be finite numbers');
  }
  if (warning < 0 || warning > 150) throw new Error('Warning threshold must be between 0 and 150°C');
  if (critical < 0 || critical > 150) throw new Error('Critical threshold must be between 0 and 150°C');
  if (warning >= critical) throw new Error('Warning threshold must be less than critical threshold');
}

export function validateCooldown(seconds: number): void {
  if (!Number.isFinite(seconds)) throw new Error('Cooldown must be a finite number');
  if (seconds < 60) throw new Error('Notification cooldown must be at least 60 seconds');
}
