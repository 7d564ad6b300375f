// The emoji the user interface shows: every pictographic character in its sources, with
// the variation selector that asks for the colour form. Shared by the font subset script
// and the test that keeps the subset complete.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

const PICTOGRAPHIC = /[\p{Extended_Pictographic}\uFE0F]/gu;

function sourceFiles(directory: string): string[] {
  return readdirSync(directory, { withFileTypes: true }).flatMap((entry) => {
    const path = join(directory, entry.name);
    if (entry.isDirectory()) return entry.name === 'tests' ? [] : sourceFiles(path);
    return /\.(ts|tsx)$/.test(entry.name) ? [path] : [];
  });
}

/** Sorted code points of the emoji used under `directories`. */
export function emojiCodePoints(directories: string[]): number[] {
  const found = new Set<number>();
  for (const file of directories.flatMap(sourceFiles))
    for (const [character] of readFileSync(file, 'utf8').matchAll(PICTOGRAPHIC))
      found.add(character.codePointAt(0) as number);
  return [...found].sort((a, b) => a - b);
}
