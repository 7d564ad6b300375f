import { useId } from 'react';

interface LimitInputProps {
  label: string;
  /** Colours the border while the field has focus. */
  tone: 'warning' | 'critical' | 'plain';
  value: string;
  onChange: (text: string) => void;
  /** Leaving the field or pressing Enter in it. */
  onCommit: () => void;
  placeholder?: string;
}

/** A number field whose text stays local until it is committed. */
export function LimitInput({ label, tone, value, onChange, onCommit, placeholder }: LimitInputProps) {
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
        placeholder={placeholder}
        onChange={(event) => onChange(event.target.value)}
        onBlur={onCommit}
        onKeyDown={(event) => {
          if (event.key === 'Enter') onCommit();
        }}
      />
    </div>
  );
}
