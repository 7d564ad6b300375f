import { useId, type CSSProperties } from 'react';

interface SwitchRowProps {
  title: string;
  description: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
  /** The track's colour when on. */
  color: string;
}

/**
 * A titled on/off switch. The control is a real checkbox with the switch role, hidden
 * from view, so keyboard and assistive technology work as with any checkbox.
 */
export function SwitchRow({ title, description, checked, onChange, color }: SwitchRowProps) {
  const titleId = useId();
  const descriptionId = useId();
  return (
    <div className="switch-row">
      <div className="switch-text">
        <div id={titleId} className="switch-title">
          {title}
        </div>
        <div id={descriptionId} className="switch-description">
          {description}
        </div>
      </div>
      <label className="switch" style={{ '--switch-color': color } as CSSProperties}>
        <input
          type="checkbox"
          role="switch"
          className="switch-input"
          checked={checked}
          onChange={(event) => onChange(event.target.checked)}
          aria-labelledby={titleId}
          aria-describedby={descriptionId}
        />
        <span className="switch-track" aria-hidden="true">
          <span className="switch-knob" />
        </span>
      </label>
    </div>
  );
}
