import type { CSSProperties } from 'react';

interface PulseDotProps {
  color: string;
  pulse?: boolean;
  size?: number;
}

/** A round status dot; with `pulse`, a ring of its colour grows out of it a few times whenever the colour changes. */
export function PulseDot({ color, pulse = false, size = 10 }: PulseDotProps) {
  const style = { '--dot-color': color, width: size, height: size } as CSSProperties;
  return (
    <span className="pulse-dot" style={style} aria-hidden="true">
      {pulse && <span key={color} className="pulse-dot-ring" data-testid="pulse-ring" />}
      <span className="pulse-dot-core" />
    </span>
  );
}
