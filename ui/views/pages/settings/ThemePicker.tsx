import type { CSSProperties } from 'react';
import { useSettings } from '../../../state/storeHooks';
import { paletteFor } from '../../frame/themePalettes';
import { ThemeOptions } from './themeOptions';

/** One button per theme, each showing its background and accent; the current one outlined. */
export function ThemePicker() {
  const theme = useSettings((state) => state.theme);
  const setTheme = useSettings((state) => state.setTheme);
  return (
    <div className="theme-options">
      {ThemeOptions.map((option) => {
        const palette = paletteFor(option.id);
        const swatches = {
          '--swatch-bg': palette['--bg-primary'],
          '--swatch-accent': palette['--accent-primary'],
        } as CSSProperties;
        return (
          <button
            key={option.id}
            type="button"
            className="theme-option"
            aria-pressed={option.id === theme}
            style={swatches}
            onClick={() => setTheme(option.id)}
          >
            <span className="theme-option-top">
              <span className="theme-option-name">{option.name}</span>
              <span className="theme-option-swatches" aria-hidden="true">
                <span className="theme-swatch theme-swatch-bg" />
                <span className="theme-swatch theme-swatch-accent" />
              </span>
            </span>
            <span className="theme-option-description">{option.description}</span>
          </button>
        );
      })}
    </div>
  );
}
