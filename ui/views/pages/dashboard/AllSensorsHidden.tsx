import { Link } from 'react-router';

/** The body when sensors were found but the user hid every one of them. */
export function AllSensorsHidden({ hidden }: { hidden: number }) {
  return (
    <div className="no-sensors">
      <h2 className="no-sensors-title">Every Sensor Is Hidden</h2>
      <p className="no-sensors-text">
        {hidden === 1 ? 'The one sensor found is hidden.' : `All ${hidden} sensors found are hidden.`} They are still
        recorded in the history.
      </p>
      <p className="no-sensors-hint">
        <Link to="/settings">Show them again in Settings</Link>
      </p>
    </div>
  );
}
