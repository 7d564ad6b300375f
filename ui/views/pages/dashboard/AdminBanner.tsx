import { memo } from 'react';
import { platformWords } from '../../format/platformWords';
import { FadeIn } from '../parts/FadeIn';

/** Shown while the back end reports that the sensor bridge could not be started. */
export const AdminBanner = memo(function AdminBanner() {
  const words = platformWords();
  return (
    <FadeIn className="admin-banner glass" rise={-12} duration={0.4}>
      <span className="admin-banner-icon" role="img" aria-label="warning">
        🔐
      </span>
      <div className="admin-banner-text">
        <div className="admin-banner-title">{words.elevationTitle}</div>
        <p>
          Calidra requires <strong>{words.elevationNeeded.privilege}</strong>
          {words.elevationNeeded.rest}
        </p>
        <p className="admin-banner-hint">
          Please <strong>{words.elevationHint.action}</strong>
          {words.elevationHint.rest}
        </p>
      </div>
    </FadeIn>
  );
});
