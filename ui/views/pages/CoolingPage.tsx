import { useMemo } from 'react';
import { useSensors } from '../../state/storeHooks';
import { useSensorData } from '../../state/useSensorData';
import type { RangeEnd } from '../charts/axisScale';
import { RingGauge } from '../charts/RingGauge';
import { SkeletonGrid } from '../charts/SkeletonGrid';
import { Sparkline } from '../charts/Sparkline';
import { coolingSets, fanColor, fanGaugeMax, rpmPoints } from './cooling/coolingSets';
import { DemoModeEmptyState } from './parts/DemoModeEmptyState';
import { FadeIn } from './parts/FadeIn';
import { PageTitle } from './parts/PageTitle';
import { latestValue } from './parts/readingValues';
import { SeriesTrendPanel } from './parts/SeriesTrendPanel';
import { SensorSection } from './parts/SensorSection';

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
    <FadeIn className="page-stack detail-page" rise={15} duration={0.3}>
      <PageTitle
        title="Cooling & Fan Speed Telemetry"
        subtitle="Real-time status of cooling fans, water pump speeds and pwm controllers"
      />

      {fans.length > 0 && (
        <section>
          <h2 className="section-heading section-heading-gauges">🌀 Active Fan Gauges</h2>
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
        <SeriesTrendPanel title="RPM Trend (Last 2 Min)" legend={fanSeries.legend} roomy>
          <Sparkline
            points={points}
            seriesKeys={fanSeries.keys}
            colors={fanSeries.colors}
            height={110}
            range={RPM_RANGE}
          />
        </SeriesTrendPanel>
      )}

      {controllers.length > 0 && <SensorSection title="⚙ PWM Controllers" sensors={controllers} />}

      <SensorSection title="🔌 All Cooling Sensors" sensors={coolingSensors} />
    </FadeIn>
  );
}
