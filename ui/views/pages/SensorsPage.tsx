import { useEffect, useMemo, useState } from 'react';
import { useStore } from 'zustand';
import { usesDemoData } from '../../state/liveDataSource';
import { labelSensors } from '../../state/sensorPreferences';
import { sensorStatsStore } from '../../state/sensorStats';
import { resetStats, startBackendStats, startDemoStats } from '../../state/sensorStatsSource';
import { sensorStore } from '../../state/sensorStore';
import { useSensors, useSettings } from '../../state/storeHooks';
import { useSensorData } from '../../state/useSensorData';
import { limitsFor } from '../../state/alertRules';
import type { SensorInfo } from '../../state/records';
import { limitMarks, limitSummary, NO_LIMITS } from '../format/limitSummary';
import { GlassCard } from '../widgets/GlassCard';
import { RuleEditorDialog } from '../widgets/ruleEditor/RuleEditorDialog';
import { FadeIn } from './parts/FadeIn';
import { categoriesOf, filterSensors, sortSensors, type SensorColumn, type SensorSort } from './sensors/sensorRows';
import { SensorTableRow } from './sensors/SensorTableRow';

const NO_LIMIT_TEXTS = { text: NO_LIMITS, marks: NO_LIMITS };

const COLUMNS: readonly { column: SensorColumn; label: string; numeric: boolean }[] = [
  { column: 'name', label: 'Name', numeric: false },
  { column: 'hardware', label: 'Hardware', numeric: false },
  { column: 'category', label: 'Category', numeric: false },
  { column: 'current', label: 'Current', numeric: true },
  { column: 'min', label: 'Min', numeric: true },
  { column: 'max', label: 'Max', numeric: true },
  { column: 'mean', label: 'Mean', numeric: true },
];

/**
 * Every sensor in one table with its figures over the session, sortable by any column and
 * filtered by text and category.
 */
export function SensorsPage() {
  useSensorData();
  const demo = usesDemoData(useSettings((state) => state.demoMode));
  const unit = useSettings((state) => state.temperatureUnit);
  const shown = useSensors((state) => state.sensors);
  const discovered = useSensors((state) => state.discoveredSensors);
  const labels = useSettings((state) => state.sensorLabels);
  const hiddenIds = useSettings((state) => state.hiddenSensors);
  const [showHidden, setShowHidden] = useState(false);
  const hiddenCount = discovered.length - shown.length;
  const sensors = useMemo(
    () => (showHidden ? labelSensors(discovered, labels) : shown),
    [showHidden, discovered, labels, shown],
  );
  const stats = useStore(sensorStatsStore, (state) => state.stats);
  const [text, setText] = useState('');
  const [category, setCategory] = useState('');
  const [sort, setSort] = useState<SensorSort>({ column: 'name', descending: false });
  const [resetError, setResetError] = useState<string | null>(null);
  const [editing, setEditing] = useState<SensorInfo | null>(null);
  const thresholds = useSettings((state) => state.thresholds);
  const defaultThresholds = useSettings((state) => state.defaultThresholds);
  const alertRules = useSettings((state) => state.alertRules);

  useEffect(() => (demo ? startDemoStats(sensorStatsStore, sensorStore) : startBackendStats(sensorStatsStore)), [demo]);

  const categories = useMemo(() => categoriesOf(sensors), [sensors]);
  const filtered = useMemo(() => filterSensors(sensors, { text, category }), [sensors, text, category]);
  // Sorting by a figure follows the figures; by a text column the order only changes with
  // the list, so rows stay put while values change.
  const byFigure = sort.column !== 'name' && sort.column !== 'hardware' && sort.column !== 'category';
  const rows = useMemo(
    () => sortSensors(filtered, stats, sort),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- `stats` matters only when sorting by a figure.
    [filtered, sort, byFigure ? stats : null],
  );

  const limitTexts = useMemo(() => {
    const rules = { alertRules, alertHoldSeconds: 0, alertHysteresis: 0 };
    return new Map(
      sensors.map((sensor) => {
        const limits = limitsFor(sensor, thresholds, defaultThresholds, rules);
        return [sensor.id, { text: limitSummary(limits, sensor), marks: limitMarks(limits) }];
      }),
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps -- `unit` changes how the limits are written.
  }, [sensors, thresholds, defaultThresholds, alertRules, unit]);

  const sortBy = (column: SensorColumn) =>
    setSort((current) => ({ column, descending: current.column === column ? !current.descending : false }));
  const reset = () => {
    setResetError(null);
    resetStats(sensorStatsStore, demo).catch((error: unknown) => setResetError(String(error)));
  };

  return (
    <FadeIn className="page-stack" rise={20} duration={0.4}>
      <GlassCard animate={false} className="sensor-table-card">
        <div className="sensor-table-tools">
          <input
            type="search"
            className="sensor-table-search"
            placeholder="Filter sensors"
            aria-label="Filter sensors"
            value={text}
            onChange={(event) => setText(event.target.value)}
          />
          <select
            className="sensor-table-category-filter"
            aria-label="Category"
            value={category}
            onChange={(event) => setCategory(event.target.value)}
          >
            <option value="">All categories</option>
            {categories.map((name) => (
              <option key={name} value={name}>
                {name}
              </option>
            ))}
          </select>
          {(hiddenCount > 0 || showHidden) && (
            <label className="sensor-table-show-hidden">
              <input type="checkbox" checked={showHidden} onChange={(event) => setShowHidden(event.target.checked)} />
              Show hidden ({hiddenCount})
            </label>
          )}
          <span className="sensor-table-count">
            {rows.length} of {sensors.length}
          </span>
          <button type="button" className="sensor-table-reset" onClick={reset}>
            Reset Min/Max
          </button>
        </div>
        {resetError !== null && (
          <p className="sensor-table-error" role="alert">
            {resetError}
          </p>
        )}
        <div className="sensor-table-scroll">
          <table className="sensor-table">
            <thead>
              <tr>
                {COLUMNS.map(({ column, label, numeric }) => (
                  <th
                    key={column}
                    scope="col"
                    className={numeric ? 'numeric' : undefined}
                    aria-sort={sort.column === column ? (sort.descending ? 'descending' : 'ascending') : 'none'}
                  >
                    <button type="button" onClick={() => sortBy(column)}>
                      {label}
                      <span className="sensor-table-arrow" aria-hidden="true">
                        {sort.column === column ? (sort.descending ? '▼' : '▲') : ''}
                      </span>
                    </button>
                  </th>
                ))}
                <th scope="col" className="sensor-table-limits-heading">
                  <span className="sensor-table-limits-text">Limits</span>
                  <span className="sensor-table-limits-marks" aria-hidden="true">
                    ▲▼
                  </span>
                </th>
              </tr>
            </thead>
            <tbody>
              {rows.map((sensor) => (
                <SensorTableRow
                  key={sensor.id}
                  sensor={sensor}
                  stats={stats.get(sensor.id)}
                  unit={unit}
                  hidden={showHidden && hiddenIds.includes(sensor.id)}
                  limits={limitTexts.get(sensor.id) ?? NO_LIMIT_TEXTS}
                  onEditLimits={setEditing}
                />
              ))}
            </tbody>
          </table>
        </div>
      </GlassCard>
      {editing && <RuleEditorDialog sensor={editing} onClose={() => setEditing(null)} />}
    </FadeIn>
  );
}
