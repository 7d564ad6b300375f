import { memo, useMemo } from 'react';
import { useSensors, useSettings } from '../../../state/storeHooks';
import type { RangeEnd } from '../../charts/axisScale';
import { Sparkline } from '../../charts/Sparkline';
import { figureText, StatCard } from '../../charts/StatCard';
import { CRITICAL, PRIMARY, SAFE, WARNING } from '../../format/colors';
import { formatSensorValue, formatTemperature } from '../../format/sensorValues';
import { SeriesTrendPanel, type LegendEntry } from '../parts/SeriesTrendPanel';
import { SensorGrid } from '../parts/SensorGrid';
import { driveRecord, type Drive } from './driveRecords';

const WRITE_COLOR = '#ff3366';
const THROUGHPUT_KEYS = ['read', 'write'];
const THROUGHPUT_COLORS = [PRIMARY, WRITE_COLOR];
const THROUGHPUT_RANGE: readonly [RangeEnd, RangeEnd] = [0, { dataMaxPlus: 50 }];
const THROUGHPUT_LEGEND: readonly LegendEntry[] = [
  { key: 'read', label: 'Read (MB/s)', color: PRIMARY },
  { key: 'write', label: 'Write (MB/s)', color: WRITE_COLOR },
];
const throughput = (value: number) => formatSensorValue(value, 'throughput');
const data = (value: number) => formatSensorValue(value, 'data');
const percent = (value: number) => `${value}%`;

/** One drive: its health, six figures, throughput trend and sensors. */
export const DriveBlock = memo(function DriveBlock({ drive }: { drive: Drive }) {
  const latestReadings = useSensors((state) => state.latestReadings);
  const history = useSensors((state) => state.history);
  const unit = useSettings((state) => state.temperatureUnit);
  const record = useMemo(() => driveRecord(drive, latestReadings, history), [drive, latestReadings, history]);

  const healthColor = record.health !== null && record.health < 80 ? CRITICAL : SAFE;
  const tempColor = record.temp !== null && record.temp > 50 ? WARNING : SAFE;
  return (
    <section className="drive-block" aria-label={record.name}>
      <header className="drive-header">
        <div>
          <h2 className="drive-name">{record.name}</h2>
          <p className="drive-kind">NVMe/SSD Disk Drive Telemetry</p>
        </div>
        {record.health !== null && (
          <span
            className="drive-health glass"
            style={{ color: healthColor, borderColor: `color-mix(in srgb, ${healthColor} 30%, transparent)` }}
          >
            Health: {Math.round(record.health)}%
          </span>
        )}
      </header>

      <div className="stat-grid-6">
        <StatCard
          label="Drive Temp"
          value={figureText(record.temp, (celsius) => formatTemperature(celsius, unit))}
          valueColor={tempColor}
          glowColor={tempColor}
        />
        <StatCard
          label="Read Speed"
          value={figureText(record.readSpeed, throughput)}
          valueColor={PRIMARY}
          glowColor={PRIMARY}
        />
        <StatCard
          label="Write Speed"
          value={figureText(record.writeSpeed, throughput)}
          valueColor={PRIMARY}
          glowColor={PRIMARY}
        />
        <StatCard label="Total Written" value={figureText(record.written, data)} glowColor={WARNING} />
        <StatCard
          label="Health Status"
          value={figureText(record.health, percent)}
          glowColor={record.health !== null && record.health < 90 ? WARNING : SAFE}
        />
        <StatCard label="Available Spare" value={figureText(record.spare, percent)} glowColor={SAFE} />
      </div>

      {record.throughputData.length > 0 && (
        <SeriesTrendPanel title="Real-time Throughput (Last 2 Min)" legend={THROUGHPUT_LEGEND}>
          <Sparkline
            points={record.throughputData}
            seriesKeys={THROUGHPUT_KEYS}
            colors={THROUGHPUT_COLORS}
            height={95}
            range={THROUGHPUT_RANGE}
          />
        </SeriesTrendPanel>
      )}

      <SensorGrid sensors={record.sensors} />
    </section>
  );
});
