import { Component, type ReactNode } from 'react';
import { reportPageFault } from '../../state/pageFaults';
import { PageFault } from './PageFault';

const WHAT = 'This screen could not be drawn';

interface PageErrorBoundaryState {
  error: { value: unknown } | null;
}

/** Shows the fault screen, and tells the log, when drawing any screen throws. */
export class PageErrorBoundary extends Component<{ children: ReactNode }, PageErrorBoundaryState> {
  state: PageErrorBoundaryState = { error: null };

  static getDerivedStateFromError(error: unknown): PageErrorBoundaryState {
    // Wrapped, since a component may throw anything, undefined included.
    return { error: { value: error } };
  }

  componentDidCatch(error: unknown) {
    reportPageFault(WHAT, error);
  }

  render() {
    if (this.state.error) return <PageFault what={WHAT} error={this.state.error.value} />;
    return this.props.children;
  }
}
