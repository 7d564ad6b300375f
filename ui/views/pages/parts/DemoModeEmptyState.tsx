import { settingsStore } from '../../../state/settingsStore';
import { EmptyState } from '../../charts/EmptyState';

/** Nothing of this kind was found; the way out is the simulator. */
export function DemoModeEmptyState({ title, description }: { title: string; description: string }) {
  return (
    <EmptyState
      title={title}
      description={description}
      action={
        <button type="button" className="demo-mode-button" onClick={() => settingsStore.getState().setDemoMode(true)}>
          Enable Demo Mode (Simulate Sensors)
        </button>
      }
    />
  );
}
