export const HeaderTitles: Readonly<Record<string, string>> = {
  '/': 'Dashboard',
  '/sensors': 'Sensors',
  '/cpu': 'CPU Monitoring',
  '/gpu': 'GPU Monitoring',
  '/storage': 'Storage Monitoring',
  '/cooling': 'Cooling',
  '/charts': 'Charts',
  '/alerts': 'Alerts',
  '/settings': 'Settings',
  '/diagnostics': 'Diagnostics',
};

/** Looked up by the exact path; anything else shows the product's name. */
export function headerTitle(path: string): string {
  return Object.hasOwn(HeaderTitles, path) ? (HeaderTitles[path] as string) : 'Calidra';
}
