import { useId, type CSSProperties } from 'react';

interface SettingSliderProps {
  label: string;
  /** Whole numbers only; the value is shown as "{value} seconds". */
  value: number;
  min: number;
  max: number;
  step: number;
  onChange: (value: number) => void;
  /** The thumb's colour. */
  color: string;
  hint: string;
  /** "prominent" shows the value on a pill in the colour and draws a thicker track. */
  emphasis: 'prominent' | 'quiet';
  className?: string;
}

/** A labelled range control of a number of seconds. */
export function SettingSlider({
  label,
  value,
  min,
  max,
  step,
  onChange,
  color,
  hint,
  emphasis,
  className,
}: SettingSliderProps) {
  const id = useId();
  const shown = `${value} seconds`;
  return (
    <div className={['settings-block', `settings-slider-${emphasis}`, className].filter(Boolean).join(' ')}>
      <div className="settings-row">
        <label htmlFor={id} className="settings-label">
          {label}
        </label>
        <span className="settings-value">{shown}</span>
      </div>
      <input
        id={id}
        type="range"
        className="settings-slider"
        style={{ '--slider-color': color } as CSSProperties}
        min={min}
        max={max}
        step={step}
        value={value}
        aria-valuetext={shown}
        onChange={(event) => onChange(Math.round(Number(event.target.value)))}
      />
      <p className="settings-hint">{hint}</p>
    </div>
  );
}
