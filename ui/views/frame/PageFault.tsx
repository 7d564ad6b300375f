import { describeError } from '../../state/pageFaults';

interface PageFaultProps {
  /** What the page was doing when it failed, in the user's words. */
  what: string;
  error: unknown;
}

/** Stands in for a page that failed, so a fault never leaves an empty window. */
export function PageFault({ what, error }: PageFaultProps) {
  return (
    <div className="page-fault" role="alert">
      <div className="page-fault-card glass-card">
        <h1>Calidra ran into a problem</h1>
        <p>{what}.</p>
        <pre className="page-fault-error">{describeError(error)}</pre>
        <p className="page-fault-hint">The back end keeps running; reloading the page usually brings it back.</p>
        <button type="button" className="page-fault-reload" onClick={() => window.location.reload()}>
          Reload
        </button>
      </div>
    </div>
  );
}
