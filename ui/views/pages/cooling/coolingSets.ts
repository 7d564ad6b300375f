// The Cooling page's sensors: every fan, pump and fan controller, whatever hardware it
// belongs to, and the gauge scale and colour of each fan.
import type { SensorInfo } from '../../../state/records';
import { reportedName } from '../../../state/sensorPreferences';
import type { SparklinePoint } from '../../charts/Sparkline';
import { PRIMARY, SAFE, WARNING } from '../../format/colors';
import { sharedTimestamps, valuesByTime, type History } from '../parts/readingValues';

export interface CoolingSets {
  coolingSensors: readonly SensorInfo[];
  fans: readonly SensorInfo[];
  controllers: readonly SensorInfo[];
}

export function isCoolingSensor(sensor: SensorInfo): boolean {
  const name = reportedName(sensor).toLowerCase();
  return sensor.sensorType === 'fan' || sensor.id.includes('cooling') || name.includes('fan') || name.includes('pump');
}

export function coolingSets(sensors: readonly SensorInfo[]): CoolingSets {
  const coolingSensors = sensors.filter(isCoolingSensor);
  return {
    coolingSensors,
    fans: coolingSensors.filter((sensor) => sensor.sensorType === 'fan'),
    controllers: coolingSensors.filter((sensor) => sensor.sensorType === 'load'),
  };
}

/** The RPM at which a fan's gauge reads full. A pump is tested first: "cpu-pump" is a pump. */
export function fanGaugeMax(fanId: string): number {
  if (fanId.includes('pump')) return 4000;
  if (fanId.includes('cpu')) return 2200;
  if (fanId.includes('gpu')) return 3000;
  return 1500;
}

/** A fan's colour, as gauge, line and legend. Here the CPU is tested first. */
export function fanColor(fanId: string): string {
  if (fanId.includes('cpu')) return PRIMARY;
  if (fanId.includes('pump')) return '#ff3366';
  if (fanId.includes('gpu')) return WARNING;
  return SAFE;
}

/**
 * One point per recent timestamp of any fan, holding each fan's value at exactly that time
 * under its id; a fan without one is absent there, so its line breaks.
 */
export function rpmPoints(fans: readonly SensorInfo[], history: History): SparklinePoint[] {
  const histories = fans.map((fan) => history.get(fan.id) ?? []);
  const byFan = histories.map((entries) => valuesByTime(entries, 'first'));
  return sharedTimestamps(histories).map((time) => {
    const point: SparklinePoint = { time };
    fans.forEach((fan, n) => {
      const value = byFan[n]?.get(time);
      if (value !== undefined) point[fan.id] = value;
    });
    return point;
  });
}
