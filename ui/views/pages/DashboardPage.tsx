import { useMemo } from 'react';
import { useSensors, useSettings } from '../../state/storeHooks';
import { useSensorData } from '../../state/useSensorData';
import { SkeletonGrid } from '../charts/SkeletonGrid';
import { AdminBanner } from './dashboard/AdminBanner';
import { AllSensorsHidden } from './dashboard/AllSensorsHidden';
import { CategorySections } from './dashboard/CategorySections';
import { hottestHistory, summarize, thresholdWarnings } from './dashboard/dashboardFigures';
import { HottestTrend } from './dashboard/HottestTrend';
import { NoSensors } from './dashboard/NoSensors';
import { useDashboardLayout } from './dashboard/useDashboardLayout';
import { StatusLine } from './dashboard/StatusLine';
import { SummaryCards } from './dashboard/SummaryCards';
import { ThresholdWarnings } from './dashboard/ThresholdWarnings';
import { FadeIn } from './parts/FadeIn';

/** The overview of the whole machine, and the first page shown. */
export function DashboardPage() {
  useSensorData();
  const sensors = useSensors((state) => state.sensors);
  const hiddenCount = useSensors((state) => state.discoveredSensors.length - state.sensors.length);
  const latestReadings = useSensors((state) => state.latestReadings);
  const history = useSensors((state) => state.history);
  const isLoading = useSensors((state) => state.isLoading);
  const cpuMetrics = useSensors((state) => state.cpuMetrics);
  const bridgeFailed = useSensors((state) => state.diagnostics?.bridgeFailed === true);
  const stoppedReason = useSensors((state) =>
    state.diagnostics?.bridgeState === 'stopped' ? state.diagnostics.errorLog : null,
  );
  const thresholds = useSettings((state) => state.thresholds);
  const defaultThresholds = useSettings((state) => state.defaultThresholds);
  const unit = useSettings((state) => state.temperatureUnit);
  const pinnedIds = useSettings((state) => state.pinnedSensors);
  const order = useSettings((state) => state.dashboardOrder);
  const layout = useDashboardLayout(sensors, pinnedIds, order, latestReadings);

  const summary = useMemo(() => summarize(sensors, latestReadings), [sensors, latestReadings]);
  const warnings = useMemo(
    () => thresholdWarnings(sensors, latestReadings, thresholds, defaultThresholds),
    [sensors, latestReadings, thresholds, defaultThresholds],
  );
  const hottest = useMemo(
    () => hottestHistory(sensors, latestReadings, history, summary.highestTemp),
    [sensors, latestReadings, history, summary.highestTemp],
  );

  let body;
  if (isLoading) body = <SkeletonGrid count={8} />;
  else if (sensors.length === 0 && hiddenCount > 0) body = <AllSensorsHidden hidden={hiddenCount} />;
  else if (sensors.length === 0) body = <NoSensors stoppedReason={stoppedReason} />;
  else {
    body = (
      <>
        <SummaryCards summary={summary} cpuMetrics={cpuMetrics} unit={unit} />
        {hottest.length > 1 && <HottestTrend history={hottest} name={summary.highestName} unit={unit} />}
        <StatusLine warnings={warnings} online={summary.totalSensors} total={sensors.length} />
        <CategorySections pinned={layout.pinned} others={layout.others} />
      </>
    );
  }

  return (
    <FadeIn className="page-stack" rise={20} duration={0.4}>
      {bridgeFailed && <AdminBanner />}
      {warnings.length > 0 && <ThresholdWarnings warnings={warnings} unit={unit} />}
      {body}
    </FadeIn>
  );
}
