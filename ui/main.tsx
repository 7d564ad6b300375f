import { createRoot } from 'react-dom/client';
import './styles';
import { reportPageFault } from './state/pageFaults';
import { PageErrorBoundary } from './views/frame/PageErrorBoundary';
import { PageFault } from './views/frame/PageFault';

const root = createRoot(document.getElementById('root') as HTMLElement);
// Every other module loads behind this import: one that throws while it loads (a library
// that trips over the environment, say) rejects it instead of leaving the window empty.
import('./startApp').then(
  ({ App }) =>
    root.render(
      <PageErrorBoundary>
        <App />
      </PageErrorBoundary>,
    ),
  (error: unknown) => {
    const what = 'The page could not be loaded';
    reportPageFault(what, error);
    root.render(<PageFault what={what} error={error} />);
  },
);
