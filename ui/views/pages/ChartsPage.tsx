import { useEffect, useMemo, useState } from 'react';
import { usesDemoData } from '../../state/liveDataSource';
import { useSensors, useSettings } from '../../state/storeHooks';
import { useSensorData } from '../../state/useSensorData';
import { fitsAxes } from '../charts/rangeSeries';
import { RangeHistoryChart } from '../charts/RangeHistoryChart';
import { SensorSelector } from '../charts/SensorSelector';
import { TemperatureHistoryChart } from '../charts/TemperatureHistoryChart';
import { GlassCard } from '../widgets/GlassCard';
import { CHART_RANGES, LIVE_SPAN_MS } from './charts/chartRanges';
import { saveHistoryCsv, useRangeHistory } from './charts/useRangeHistory';
import { FadeIn } from './parts/FadeIn';

const MAX_SELECTED = 4;

function ChartNotice({ icon, text, pulse = false }: { icon: string; text: string; pulse?: boolean }) {
  return (
    <GlassCard animate={false} className="chart-notice">
      <span className={pulse ? 'chart-notice-icon chart-notice-pulse' : 'chart-notice-icon'} aria-hidden="true">
        {icon}
      </span>
      <p className="chart-notice-text">{text}</p>
    </GlassCard>
  );
}

/** The chart fills the window's height below the page's controls. */
function useChartHeight(): number {
  const [height, setHeight] = useState(() => Math.max(240, window.innerHeight - 340));
  useEffect(() => {
    const resize = () => setHeight(Math.max(240, window.innerHeight - 340));
    window.addEventListener('resize', resize);
    return () => window.removeEventListener('resize', resize);
  }, []);
  return height;
}

/**
 * Up to four histories side by side: the live 15 minutes of temperatures, or any sensors
 * (in at most two units) over a recorded range. The selection belongs to this visit of
 * the page and starts empty on the next.
 */
export function ChartsPage() {
  useSensorData();
  const sensors = useSensors((state) => state.sensors);
  const history = useSensors((state) => state.history);
  const defaultThresholds = useSettings((state) => state.defaultThresholds);
  const demo = usesDemoData(useSettings((state) => state.demoMode));
  const [selected, setSelected] = useState<string[]>([]);
  const [rangeIndex, setRangeIndex] = useState(0);
  const [exportNote, setExportNote] = useState<string | null>(null);
  const spanMs = CHART_RANGES[rangeIndex]?.spanMs ?? null;
  const live = spanMs === null;
  const height = useChartHeight();
  const byId = useMemo(() => new Map(sensors.map((sensor) => [sensor.id, sensor])), [sensors]);
  const chosen = useMemo(() => selected.flatMap((id) => byId.get(id) ?? []), [selected, byId]);
  const offered = useMemo(
    () =>
      live
        ? sensors.filter((sensor) => sensor.sensorType === 'temperature')
        : sensors.filter((sensor) => selected.includes(sensor.id) || fitsAxes(chosen, sensor)),
    [sensors, live, selected, chosen],
  );
  const shownIds = useMemo(
    () => selected.filter((id) => offered.some((sensor) => sensor.id === id)),
    [selected, offered],
  );
  const recorded = useRangeHistory(live || demo ? [] : shownIds, spanMs, window.innerWidth);
  const hasHistory = shownIds.some((id) => (history.get(id)?.length ?? 0) > 0);
  const hasRecorded = shownIds.some((id) => (recorded.points[id]?.length ?? 0) > 0);

  const exportCsv = () => {
    setExportNote(null);
    saveHistoryCsv(shownIds, spanMs ?? LIVE_SPAN_MS).then(setExportNote, (error: unknown) =>
      setExportNote(error instanceof Error ? error.message : String(error)),
    );
  };

  let panel;
  if (shownIds.length === 0)
    panel = (
      <ChartNotice
        icon="📊"
        text={live ? 'Select sensors to view temperature history' : 'Select sensors to view their history'}
      />
    );
  else if (!live && demo) panel = <ChartNotice icon="ℹ️" text="Recorded history needs the desktop program" />;
  else if (!live && recorded.error !== null) panel = <ChartNotice icon="⚠️" text={recorded.error} />;
  else if (!live && !hasRecorded) panel = <ChartNotice icon="⏳" text="No history recorded in this range yet" pulse />;
  else if (!live)
    panel = <RangeHistoryChart ids={shownIds} points={recorded.points} sensors={sensors} height={height} />;
  else if (!hasHistory) panel = <ChartNotice icon="⏳" text="Data collection in progress..." pulse />;
  else {
    panel = (
      <TemperatureHistoryChart
        selectedIds={shownIds}
        history={history}
        sensors={sensors}
        warningThreshold={defaultThresholds.warning}
        criticalThreshold={defaultThresholds.critical}
        height={height}
      />
    );
  }

  return (
    <FadeIn className="page-stack" rise={20} duration={0.4}>
      <GlassCard animate={false} className="page-panel">
        <div className="charts-toolbar">
          <div className="charts-ranges" role="group" aria-label="Range">
            {CHART_RANGES.map((range, index) => (
              <button
                key={range.label}
                type="button"
                className="charts-range"
                aria-pressed={index === rangeIndex}
                onClick={() => setRangeIndex(index)}
              >
                {range.label}
              </button>
            ))}
          </div>
          {!demo && (
            <button type="button" className="charts-range" disabled={shownIds.length === 0} onClick={exportCsv}>
              Export CSV
            </button>
          )}
        </div>
        {exportNote !== null && (
          <p className="charts-export-note" role="status">
            {exportNote}
          </p>
        )}
        <div className="panel-label charts-select-label">
          {live ? 'Select Sensors (max 4)' : 'Select Sensors (max 4, at most two units)'}
        </div>
        <SensorSelector sensors={offered} selectedIds={selected} onChange={setSelected} max={MAX_SELECTED} />
      </GlassCard>
      {panel}
    </FadeIn>
  );
}
