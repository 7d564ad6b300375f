import { memo } from 'react';

/** The body while the sensor list is empty after loading. */
export const NoSensors = memo(function NoSensors() {
  return (
    <div className="no-sensors">
      <span className="no-sensors-icon" role="img" aria-label="No Sensors Detected">
        🔍
      </span>
      <h2 className="no-sensors-title">No Sensors Detected</h2>
      <p className="no-sensors-text">
        The sensor bridge is initializing or no hardware sensors were found. Sensors will appear automatically once
        detected.
      </p>
      <p className="no-sensors-hint">Check the Diagnostics page for details.</p>
    </div>
  );
});
