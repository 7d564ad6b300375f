import { useEffect, useId, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { createPortal } from 'react-dom';
import { reportedName, type ShownSensor } from '../../state/sensorPreferences';
import { SENSOR_LABEL_MAX_LENGTH } from '../../state/settingsValidation';

interface RenameSensorDialogProps {
  sensor: ShownSensor;
  /** Keeps the label, or throws with the reason it cannot; empty gives the reported name back. */
  onRename: (label: string) => void;
  onClose: () => void;
}

/**
 * The user's own name for a sensor. Like the other fields of the program, Enter or leaving
 * the field keeps what was typed; Escape and Cancel leave the name as it was. The focus
 * returns to whatever had it before the dialog opened.
 */
export function RenameSensorDialog({ sensor, onRename, onClose }: RenameSensorDialogProps) {
  const original = reportedName(sensor);
  const [text, setText] = useState(sensor.name);
  const [error, setError] = useState<string | null>(null);
  const [opener] = useState(() => document.activeElement as HTMLElement | null);
  const input = useRef<HTMLInputElement>(null);
  const finished = useRef(false);
  const titleId = useId();
  const inputId = useId();
  const hintId = useId();

  useEffect(() => {
    input.current?.select();
    return () => opener?.focus();
  }, [opener]);

  const finish = () => {
    finished.current = true;
    onClose();
  };
  const commit = () => {
    if (finished.current) return;
    try {
      onRename(text.trim() === original ? '' : text);
      finish();
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    }
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      finish();
    } else if (event.key === 'Enter' && event.target === input.current) {
      event.preventDefault();
      commit();
    } else if (event.key === 'Tab') {
      // The page behind is out of reach while the dialog is open, so Tab goes round within it.
      const stops = [...event.currentTarget.querySelectorAll<HTMLElement>('input, button')];
      const at = stops.indexOf(document.activeElement as HTMLElement);
      const next = at + (event.shiftKey ? -1 : 1);
      if (next < 0 || next >= stops.length) {
        event.preventDefault();
        stops.at(next < 0 ? -1 : 0)?.focus();
      }
    }
  };
  // A click inside the panel leaves the focus in the field, so only leaving the dialog
  // (or Enter, or Save) keeps the text; on engines where a clicked button takes no focus,
  // Cancel would otherwise blur the field and keep the text first.
  const keepFocus = (event: MouseEvent) => {
    if (event.target !== input.current) event.preventDefault();
  };

  return createPortal(
    <div className="dialog-backdrop">
      <div
        className="dialog-panel rename-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        onKeyDown={onKeyDown}
        onMouseDown={keepFocus}
      >
        <h2 id={titleId} className="dialog-title">
          Rename sensor
        </h2>
        <p className="rename-dialog-original">
          Reported as <span className="rename-dialog-original-name">{original}</span>
        </p>
        <label htmlFor={inputId} className="settings-label">
          Name
        </label>
        <input
          ref={input}
          id={inputId}
          className="rename-dialog-input"
          type="text"
          value={text}
          placeholder={original}
          maxLength={SENSOR_LABEL_MAX_LENGTH}
          aria-describedby={hintId}
          aria-invalid={error !== null}
          autoFocus
          onChange={(event) => setText(event.target.value)}
          onBlur={(event) => {
            if (!event.currentTarget.closest('[role="dialog"]')?.contains(event.relatedTarget as Node | null)) commit();
          }}
        />
        {error === null ? (
          <p id={hintId} className="settings-hint">
            Leave it empty to use the reported name.
          </p>
        ) : (
          <p id={hintId} className="threshold-error" role="alert">
            {`⚠ ${error}`}
          </p>
        )}
        <div className="dialog-buttons">
          <button type="button" className="dialog-button" onClick={finish}>
            Cancel
          </button>
          <button type="button" className="dialog-button dialog-button-primary" onClick={commit}>
            Save
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
