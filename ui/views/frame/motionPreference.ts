// The "Reduce motion" preference reaches the style sheet as a mark on the document's root
// element, where one rule turns every decorative animation and transition off.
export function applyMotionPreference(reduce: boolean): void {
  document.documentElement.dataset.motion = reduce ? 'reduced' : 'full';
}
