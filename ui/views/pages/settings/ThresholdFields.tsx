import { useState } from 'react';
import { useSettings } from '../../../state/storeHooks';
import { commitThresholdTexts, thresholdTexts } from '../../format/limitTexts';
import { unitLetter } from '../../format/sensorValues';
import { LimitInput } from '../../widgets/LimitInput';

/**
 * The two default limits, typed in the display unit. Typing stays local; leaving either
 * field or pressing Enter in it submits both.
 */
export function ThresholdFields() {
  const stored = useSettings((state) => state.defaultThresholds);
  const unit = useSettings((state) => state.temperatureUnit);
  const updateDefaultThresholds = useSettings((state) => state.updateDefaultThresholds);
  const [texts, setTexts] = useState(() => thresholdTexts(stored, unit));
  const [shownFor, setShownFor] = useState({ stored, unit });
  const [error, setError] = useState<string | null>(null);

  // A stored change (an accepted commit, another unit) replaces whatever was typed; an
  // error stays until the next commit.
  if (shownFor.stored !== stored || shownFor.unit !== unit) {
    setShownFor({ stored, unit });
    setTexts(thresholdTexts(stored, unit));
  }

  const commit = () => setError(commitThresholdTexts(texts, unit, updateDefaultThresholds));
  const letter = unitLetter(unit);

  return (
    <>
      <div className="threshold-fields">
        <LimitInput
          label={`Warning Limit (°${letter})`}
          tone="warning"
          value={texts.warning}
          onChange={(warning) => setTexts((current) => ({ ...current, warning }))}
          onCommit={commit}
        />
        <LimitInput
          label={`Critical Limit (°${letter})`}
          tone="critical"
          value={texts.critical}
          onChange={(critical) => setTexts((current) => ({ ...current, critical }))}
          onCommit={commit}
        />
      </div>
      {error === null ? (
        <p className="settings-hint">
          Default limits of temperature sensors; any sensor can have its own in the Sensors table. Warning limit must be
          less than critical limit.
        </p>
      ) : (
        <p className="threshold-error" role="alert">
          {`⚠ ${error}`}
        </p>
      )}
    </>
  );
}
