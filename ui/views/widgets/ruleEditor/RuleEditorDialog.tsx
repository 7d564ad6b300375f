import { useEffect, useId, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import type { SensorInfo } from '../../../state/records';
import { useSettings } from '../../../state/storeHooks';
import { thresholdsFor } from '../../../state/thresholds';
import { formatReadingOf, unitLetter } from '../../format/sensorValues';
import { baseUnitOf } from '../../format/typeUnits';
import { LimitInput } from '../LimitInput';
import { useRecentRange, type RecentRange } from './recentRange';
import { commitRuleTexts, marginText, ruleTexts, typingUnit, type RuleTexts } from './ruleTexts';

interface RuleEditorDialogProps {
  sensor: SensorInfo;
  onClose: () => void;
}

function rangeText(range: RecentRange | null | undefined, sensor: SensorInfo): string {
  if (range === undefined) return 'Looking up the recent range…';
  if (range === null) return 'No recent readings';
  const span = range.from === 'history' ? 'Last hour' : 'Since this page opened';
  return `${span}: ${formatReadingOf(range.min, sensor)} – ${formatReadingOf(range.max, sensor)}`;
}

/**
 * A sensor's alert rule: high and low limits per level, the hold time and the hysteresis,
 * next to the range the sensor went through lately. Typing stays local; leaving any field
 * or pressing Enter in it submits them all, as the Settings page's limit fields do.
 */
export function RuleEditorDialog({ sensor, onClose }: RuleEditorDialogProps) {
  const titleId = useId();
  const unit = useSettings((state) => state.temperatureUnit);
  const rule = useSettings((state) => state.alertRules[sensor.id]);
  const pair = useSettings((state) => thresholdsFor(sensor.id, state.thresholds, state.defaultThresholds));
  const hasOverride = useSettings((state) => Object.hasOwn(state.thresholds, sensor.id));
  const defaultHold = useSettings((state) => state.alertHoldSeconds);
  const defaultHysteresis = useSettings((state) => state.alertHysteresis);
  const updateAlertRule = useSettings((state) => state.updateAlertRule);
  const removeAlertRule = useSettings((state) => state.removeAlertRule);
  const range = useRecentRange(sensor);

  const stored = ruleTexts(sensor, rule, pair, unit);
  const [texts, setTexts] = useState(stored);
  const [shownFor, setShownFor] = useState({ rule, pair, unit });
  const [error, setError] = useState<string | null>(null);
  // A stored change (an accepted commit, a removal, another unit) replaces what was typed.
  if (shownFor.rule !== rule || shownFor.pair !== pair || shownFor.unit !== unit) {
    setShownFor({ rule, pair, unit });
    setTexts(stored);
  }

  // Keyboard users start inside the dialog, and go back where they were when it closes.
  const dialogRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const before = document.activeElement;
    dialogRef.current?.focus();
    return () => {
      if (before instanceof HTMLElement) before.focus();
    };
  }, []);

  useEffect(() => {
    const closeOnEscape = (event: KeyboardEvent) => event.key === 'Escape' && onClose();
    window.addEventListener('keydown', closeOnEscape);
    return () => window.removeEventListener('keydown', closeOnEscape);
  }, [onClose]);

  const temperature = sensor.sensorType === 'temperature';
  const unitName = temperature ? `°${unitLetter(unit)}` : baseUnitOf(sensor.sensorType) || 'value';
  const edit = (field: keyof RuleTexts) => (text: string) => setTexts((current) => ({ ...current, [field]: text }));
  // Only typing makes a rule: tabbing through unchanged fields must not pin a temperature
  // to today's defaults.
  const changed = (Object.keys(texts) as (keyof RuleTexts)[]).some((field) => texts[field] !== stored[field]);
  const commit = () => {
    if (changed)
      setError(commitRuleTexts(texts, sensor, unit, (next, nextPair) => updateAlertRule(sensor.id, next, nextPair)));
  };
  const field = (
    name: keyof RuleTexts,
    label: string,
    tone: 'warning' | 'critical' | 'plain',
    placeholder?: string,
  ) => (
    <LimitInput
      label={label}
      tone={tone}
      value={texts[name]}
      onChange={edit(name)}
      onCommit={commit}
      placeholder={placeholder}
    />
  );

  // On the document's body: a page's entrance transform would otherwise pin the fixed
  // backdrop to the page instead of the window.
  return createPortal(
    <div className="rule-editor-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div
        ref={dialogRef}
        tabIndex={-1}
        className="rule-editor glass"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
      >
        <header className="rule-editor-header">
          <h2 id={titleId}>Limits for {sensor.name}</h2>
          <p className="rule-editor-sensor">{sensor.hardwareName}</p>
          <p className="rule-editor-range" data-testid="rule-editor-range">
            {rangeText(range, sensor)}
          </p>
        </header>

        <fieldset className="rule-editor-group">
          <legend>High — alert at or above ({unitName})</legend>
          <div className="threshold-fields">
            {field('aboveWarning', 'High warning', 'warning', temperature ? undefined : 'None')}
            {field('aboveCritical', 'High critical', 'critical', temperature ? undefined : 'None')}
          </div>
        </fieldset>
        <fieldset className="rule-editor-group">
          <legend>Low — alert at or below ({unitName})</legend>
          <div className="threshold-fields">
            {field('belowWarning', 'Low warning', 'warning', 'None')}
            {field('belowCritical', 'Low critical', 'critical', 'None')}
          </div>
        </fieldset>
        <fieldset className="rule-editor-group">
          <legend>Timing</legend>
          <div className="threshold-fields">
            {field('holdSeconds', 'Hold time (s)', 'plain', `Default: ${defaultHold}`)}
            {field(
              'hysteresis',
              `Hysteresis (${unitName})`,
              'plain',
              `Default: ${marginText(defaultHysteresis, typingUnit(sensor, unit))}`,
            )}
          </div>
        </fieldset>

        {error === null ? (
          <p className="settings-hint">
            Empty fields watch nothing. An alert waits for the hold time, and clears once the value is back past the
            limit by the hysteresis.
          </p>
        ) : (
          <p className="threshold-error" role="alert">
            {`⚠ ${error}`}
          </p>
        )}

        <footer className="rule-editor-actions">
          <button
            type="button"
            className="rule-editor-button rule-editor-remove"
            disabled={rule === undefined && !hasOverride}
            onClick={() => {
              removeAlertRule(sensor.id);
              setError(null);
            }}
          >
            Remove rule
          </button>
          <button type="button" className="rule-editor-button rule-editor-done" onClick={onClose}>
            Done
          </button>
        </footer>
      </div>
    </div>,
    document.body,
  );
}
