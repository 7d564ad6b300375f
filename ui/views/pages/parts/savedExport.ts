// What the back end's export commands answer, and the page's part of it: the window saves
// through the desktop's dialog, the browser shell hands the text back for a download.
export type ExportAnswer = { fileName: string; csv: string } | { savedTo: string } | { cancelled: true };

/** Downloads the text when the back end handed it back. Returns what to tell the user, if anything. */
export function finishExport(answer: ExportAnswer): string | null {
  if ('savedTo' in answer) return `Saved to ${answer.savedTo}`;
  if ('cancelled' in answer) return null;
  const url = URL.createObjectURL(new Blob([answer.csv], { type: 'text/csv;charset=utf-8' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = answer.fileName;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
  return null;
}
