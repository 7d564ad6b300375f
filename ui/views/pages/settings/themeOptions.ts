import type { ThemeName } from '../../../state/settingsStore';

export interface ThemeOption {
  id: ThemeName;
  name: string;
  description: string;
}

/** The themes the user can pick; their colours are the frame's palettes of the same id. */
export const ThemeOptions: readonly ThemeOption[] = [
  {
    id: 'dark',
    name: 'Neon Dark',
    description: 'Cyberpunk high contrast neon blue aesthetic with standard glass indicators. (Default)',
  },
  {
    id: 'midnight',
    name: 'Deep Midnight',
    description: 'Clean, deep purple theme with obsidian backgrounds and refined typography.',
  },
  {
    id: 'cyberpunk',
    name: 'Retrowave Neon',
    description: 'A dynamic retrowave theme featuring electric pink highlights and dark violet panels.',
  },
];
