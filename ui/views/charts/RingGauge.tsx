import { memo } from 'react';

export interface RingGaugeProps {
  value: number;
  min?: number;
  max?: number;
  label: string;
  unit: string;
  color?: string;
  size?: number;
}

/** Fraction of the ring to fill: 0 below the minimum, 1 above the maximum. */
export function ringFraction(value: number, min: number, max: number): number {
  const p = (value - min) / (max - min);
  return Number.isFinite(p) ? Math.min(1, Math.max(0, p)) : 0;
}

/** A circular gauge that starts at twelve o'clock and fills clockwise. */
export const RingGauge = memo(function RingGauge({
  value,
  min = 0,
  max = 100,
  label,
  unit,
  color = 'var(--accent-primary)',
  size = 120,
}: RingGaugeProps) {
  const radius = 0.4 * size;
  const stroke = 0.08 * size;
  const circumference = 2 * Math.PI * radius;
  const fraction = ringFraction(value, min, max);

  return (
    <div className="ring-gauge glass">
      <div className="ring-gauge-ring" style={{ width: `min(100%, ${size}px)` }}>
        <div className="ring-gauge-halo" style={{ background: color }} />
        <svg width={size} height={size} viewBox={`0 0 ${size} ${size}`} aria-hidden="true">
          <circle
            cx={size / 2}
            cy={size / 2}
            r={radius}
            fill="none"
            stroke="rgba(255, 255, 255, 0.05)"
            strokeWidth={stroke}
          />
          <circle
            className="ring-gauge-arc"
            data-testid="ring-arc"
            cx={size / 2}
            cy={size / 2}
            r={radius}
            fill="none"
            stroke={color}
            strokeWidth={stroke}
            strokeLinecap="round"
            strokeDasharray={circumference}
            strokeDashoffset={circumference * (1 - fraction)}
            transform={`rotate(-90 ${size / 2} ${size / 2})`}
            style={{ filter: `drop-shadow(0 0 4px color-mix(in srgb, ${color} 53%, transparent))` }}
          />
        </svg>
        <div className="ring-gauge-center">
          <span className="ring-gauge-value">{Math.round(value)}</span>
          <span className="ring-gauge-unit">{unit}</span>
        </div>
      </div>
      <div className="ring-gauge-label">{label}</div>
      <div className="ring-gauge-max">
        Max: {Math.round(max)} {unit}
      </div>
    </div>
  );
});
