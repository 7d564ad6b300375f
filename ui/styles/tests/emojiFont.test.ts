import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, it } from 'vitest';
import { emojiCodePoints } from '../fonts/emojiCodePoints';

// Tests run from the user interface's folder.
const ui = process.cwd();

it('the bundled emoji font has every emoji the pages show (else run styles/fonts/make-emoji-subset.sh)', () => {
  const subset = readFileSync(join(ui, 'styles/fonts/emoji-subset.txt'), 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => parseInt(line.slice(2), 16));
  const used = emojiCodePoints([join(ui, 'views'), join(ui, 'state')]);
  expect(used.length).toBeGreaterThan(0);
  expect(used.filter((codePoint) => !subset.includes(codePoint)).map((c) => c.toString(16))).toEqual([]);
});
