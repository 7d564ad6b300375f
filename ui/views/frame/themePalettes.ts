// The colour themes. Only these six variables change with the theme; every other colour
// of the frame is fixed.
export type PaletteVariable =
  '--bg-primary' | '--bg-secondary' | '--accent-primary' | '--accent-safe' | '--accent-warning' | '--accent-critical';

export type Palette = Readonly<Record<PaletteVariable, string>>;

export const ThemePalettes: Readonly<Record<string, Palette>> = {
  dark: {
    '--bg-primary': '#0a0e1a',
    '--bg-secondary': '#1a1f36',
    '--accent-primary': '#00d4ff',
    '--accent-safe': '#00ff88',
    '--accent-warning': '#ffaa00',
    '--accent-critical': '#ff3366',
  },
  midnight: {
    '--bg-primary': '#030712',
    '--bg-secondary': '#111827',
    '--accent-primary': '#8b5cf6',
    '--accent-safe': '#10b981',
    '--accent-warning': '#f59e0b',
    '--accent-critical': '#ef4444',
  },
  cyberpunk: {
    '--bg-primary': '#1a0b2e',
    '--bg-secondary': '#0f051d',
    '--accent-primary': '#ff007f',
    '--accent-safe': '#00ffff',
    '--accent-warning': '#ffff00',
    '--accent-critical': '#ff3300',
  },
};

/** The palette of a theme name; an unknown name (say, from old storage) gets the dark one. */
export function paletteFor(theme: string): Palette {
  return Object.hasOwn(ThemePalettes, theme) ? (ThemePalettes[theme] as Palette) : (ThemePalettes.dark as Palette);
}

export function applyTheme(theme: string, root: HTMLElement = document.documentElement): void {
  for (const [variable, value] of Object.entries(paletteFor(theme))) root.style.setProperty(variable, value);
}
