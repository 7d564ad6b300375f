import { isDesktopShell } from '../../state/backendClient';
import { EmptyState } from '../charts/EmptyState';

export function DiagnosticsPage() {
  return (
    <EmptyState
      icon="🩺"
      title="Diagnostics"
      description={isDesktopShell() ? 'Sensor bridge diagnostics appear here.' : 'Running outside the desktop shell.'}
    />
  );
}
