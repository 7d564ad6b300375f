import { useMemo } from 'react';
import { useSensors } from '../../state/storeHooks';
import { useSensorData } from '../../state/useSensorData';
import type { RangeEnd } from '../charts/axisScale';
import { RingGauge } from '../charts/RingGauge';
import { SkeletonGrid } from '../charts/SkeletonGrid';
import { Sparkline } from '../charts/Sparkline';
import { coolingSets, fanColor, fanGaugeMax, rpmPoints } from './cooling/coolingSets';
import { DemoModeEmptyState } from './parts/DemoModeEmptyState';
import { PageEntrance } from './parts/PageEntrance';
import { PageTitle } from './parts/PageTitle';
import { latestValue } from './parts/readingValues';
import { SectionHeading } from './parts/SectionHeading';
import { TrendLegend, TrendPanel } from './parts/TrendPanel';
import { SensorGrid } from './SensorGrid';
import '../../styles/pages/detail.css';

const RPM_RANGE: readonly [RangeEnd, RangeEnd] = [0, { dataMaxPlus: 200 }];

export function CoolingPage() {
  useSensorData();
  const isLoading = useSensors((state) => state.isLoading);
  const sensors = useSensors((state) => state.sensors);
  const latestReadings = useSensors((state) => state.latestReadings);
  const history = useSensors((state) => state.history);

  const { coolingSensors, fans, controllers } = useMemo(() => coolingSets(sensors), [sensors]);
  const fanSeries = useMemo(
    () => ({
      keys: fans.map((fan) => fan.id),
      colors: fans.map((fan) => fanColor(fan.id)),
      legend: fans.map((fan) => ({ key: fan.id, label: fan.name, color: fanColor(fan.id) })),
    }),
    [fans],
  );
  const points = useMemo(() => rpmPoints(fans, history), [fans, history]);

  if (isLoading) return <SkeletonGrid count={4} />;
  if (coolingSensors.length === 0) {
    return (
      <DemoModeEmptyState
        title="No Cooling Sensors Found"
        description="We couldn't detect any fan speed or pump sensors on your hardware. Laptops and virtual machines often do not expose fan telemetry."
      />
    );
  }
  return (
    <PageEntrance rise={15} duration={0.3} className="detail-page">
      <PageTitle
        title="Cooling & Fan Speed Telemetry"
        subtitle="Real-time status of cooling fans, water pump speeds and pwm controllers"
      />

      {fans.length > 0 && (
        <section>
          <SectionHeading className="section-heading-gauges">🌀 Active Fan Gauges</SectionHeading>
          <div className="fan-gauges">
            {fans.map((fan) => (
              <RingGauge
                key={fan.id}
                value={latestValue(latestReadings, fan, 0)}
                min={0}
                max={fanGaugeMax(fan.id)}
                label={fan.name}
                unit="RPM"
                color={fanColor(fan.id)}
                size={130}
              />
            ))}
          </div>
        </section>
      )}

      {points.length > 0 && (
        <TrendPanel className="trend-panel-roomy" title="RPM Trend (Last 2 Min)" legend={<TrendLegend entries={fanSeries.legend} />}>
          <Sparkline points={points} seriesKeys={fanSeries.keys} colors={fanSeries.colors} height={110} range={RPM_RANGE} />
        </TrendPanel>
      )}

      {controllers.length > 0 && (
        <section>
          <SectionHeading>⚙ PWM Controllers</SectionHeading>
          <SensorGrid sensors={controllers} />
        </section>
      )}

      <section>
        <SectionHeading>🔌 All Cooling Sensors</SectionHeading>
        <SensorGrid sensors={coolingSensors} />
      </section>
    </PageEntrance>
  );
}
