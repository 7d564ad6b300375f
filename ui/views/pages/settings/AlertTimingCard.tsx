import { useState } from 'react';
import { useSettings } from '../../../state/storeHooks';
import { NOT_NUMERIC_MESSAGE, readLimitText, updateOrMessage } from '../../format/limitTexts';
import { PRIMARY } from '../../format/colors';
import { LimitInput } from '../../widgets/LimitInput';
import { SettingsCard } from './SettingsCard';

/**
 * The hold time and hysteresis of every rule that sets none of its own. Like the limit
 * fields, typing stays local until a field is left or Enter is pressed.
 */
export function AlertTimingCard() {
  const hold = useSettings((state) => state.alertHoldSeconds);
  const hysteresis = useSettings((state) => state.alertHysteresis);
  const updateAlertDefaults = useSettings((state) => state.updateAlertDefaults);
  const [texts, setTexts] = useState({ hold: String(hold), hysteresis: String(hysteresis) });
  const [shownFor, setShownFor] = useState({ hold, hysteresis });
  const [error, setError] = useState<string | null>(null);

  if (shownFor.hold !== hold || shownFor.hysteresis !== hysteresis) {
    setShownFor({ hold, hysteresis });
    setTexts({ hold: String(hold), hysteresis: String(hysteresis) });
  }

  const commit = () => {
    const alertHoldSeconds = readLimitText(texts.hold);
    const alertHysteresis = readLimitText(texts.hysteresis);
    if (Number.isNaN(alertHoldSeconds) || Number.isNaN(alertHysteresis)) return setError(NOT_NUMERIC_MESSAGE);
    setError(updateOrMessage(() => updateAlertDefaults({ alertHoldSeconds, alertHysteresis })));
  };

  return (
    <SettingsCard title="⏳ Alert Timing" color={PRIMARY}>
      <div className="threshold-fields">
        <LimitInput
          label="Hold time (s)"
          tone="plain"
          value={texts.hold}
          onChange={(text) => setTexts((current) => ({ ...current, hold: text }))}
          onCommit={commit}
        />
        <LimitInput
          label="Hysteresis (sensor's unit)"
          tone="plain"
          value={texts.hysteresis}
          onChange={(text) => setTexts((current) => ({ ...current, hysteresis: text }))}
          onCommit={commit}
        />
      </div>
      {error === null ? (
        <p className="settings-hint">
          An alert is raised once a limit has been passed for the hold time, and clears or steps down once the value is
          back past the limit by the hysteresis (°C for temperatures). A sensor&apos;s own rule can set both.
        </p>
      ) : (
        <p className="threshold-error" role="alert">
          {`⚠ ${error}`}
        </p>
      )}
    </SettingsCard>
  );
}
