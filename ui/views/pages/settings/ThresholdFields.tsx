import { useId, useState } from 'react';
import { useSettings } from '../../../state/storeHooks';
import { unitLetter } from '../../format/sensorValues';
import { commitThresholdTexts, thresholdTexts } from './thresholdTexts';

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
        <ThresholdInput
          label={`Warning Limit (°${letter})`}
          tone="warning"
          value={texts.warning}
          onChange={(warning) => setTexts((current) => ({ ...current, warning }))}
          onCommit={commit}
        />
        <ThresholdInput
          label={`Critical Limit (°${letter})`}
          tone="critical"
          value={texts.critical}
          onChange={(critical) => setTexts((current) => ({ ...current, critical }))}
          onCommit={commit}
        />
      </div>
      {error === null ? (
        <p className="settings-hint">
          Only temperature sensors trigger warnings. Warning limit must be less than critical limit.
        </p>
      ) : (
        <p className="threshold-error" role="alert">
          {`⚠ ${error}`}
        </p>
      )}
    </>
  );
}

interface ThresholdInputProps {
  label: string;
  /** Colours the border while the field has focus. */
  tone: 'warning' | 'critical';
  value: string;
  onChange: (text: string) => void;
  onCommit: () => void;
}

function ThresholdInput({ label, tone, value, onChange, onCommit }: ThresholdInputProps) {
  const id = useId();
  return (
    <div className="threshold-field">
      <label htmlFor={id}>{label}</label>
      <input
        id={id}
        className={`threshold-input threshold-input-${tone}`}
        type="number"
        step="any"
        inputMode="decimal"
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onBlur={onCommit}
        onKeyDown={(event) => {
          if (event.key === 'Enter') onCommit();
        }}
      />
    </div>
  );
}
