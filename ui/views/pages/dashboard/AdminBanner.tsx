import { memo } from 'react';
import { FadeIn } from '../FadeIn';

/** Shown while the back end reports that the sensor bridge could not be started. */
export const AdminBanner = memo(function AdminBanner() {
  return (
    <FadeIn className="admin-banner glass" rise={-12} duration={0.4}>
      <span className="admin-banner-icon" role="img" aria-label="warning">
        🔐
      </span>
      <div className="admin-banner-text">
        <div className="admin-banner-title">Administrator Permission Required</div>
        <p>
          Calidra requires <strong>Administrator privileges</strong> to access hardware thermal sensors via
          LibreHardwareMonitor. Temperature readings are unavailable.
        </p>
        <p className="admin-banner-hint">
          Please <strong>restart Calidra</strong> and accept the elevation (UAC) prompt to enable full hardware
          monitoring.
        </p>
      </div>
    </FadeIn>
  );
});
