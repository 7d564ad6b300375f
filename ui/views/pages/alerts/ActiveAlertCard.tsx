import { motion } from 'motion/react';
import type { Ref } from 'react';
import type { AlertRecord } from '../../../state/alertStore';
import { levelColor } from '../../format/colors';
import { formatReadingTime } from '../../format/time';
import { GlassCard } from '../../widgets/GlassCard';
import { useSensors } from '../../../state/storeHooks';
import { useLatestReading } from '../parts/latestReading';
import { formatAlertLimit, formatAlertValue, sinceRaised } from './alertFormat';

interface ActiveAlertCardProps {
  alert: AlertRecord;
  unit: string;
  onDismiss: (sensorId: string) => void;
  ref?: Ref<HTMLElement>;
}

/**
 * One alert in force. It grows in when raised, shrinks out when it ends or is dismissed,
 * and glides when the cards before it go; the ref lets the grid measure it on its way out.
 */
export function ActiveAlertCard({ alert, unit, onDismiss, ref }: ActiveAlertCardProps) {
  const color = levelColor(alert.level);
  const latest = useLatestReading(alert.sensorId, true);
  const history = useSensors((state) => state.history.get(alert.sensorId));
  const { current, peak } = sinceRaised(alert, latest, history);
  const value = (reading: number) => formatAlertValue(reading, alert.sensorType, unit);
  return (
    <motion.article
      ref={ref}
      layout
      aria-label={alert.sensorName}
      initial={{ opacity: 0, scale: 0.95 }}
      animate={{ opacity: 1, scale: 1 }}
      exit={{ opacity: 0, scale: 0.95 }}
      transition={{ duration: 0.2 }}
    >
      <GlassCard animate={false} glowColor={color} className="alert-card" style={{ borderLeftColor: color }}>
        <div className="alert-card-top">
          <span className="alert-card-name">{alert.sensorName}</span>
          <span className="alert-level-badge" data-level={alert.level === 'critical' ? 'critical' : 'warning'}>
            {alert.level.toUpperCase()}
          </span>
        </div>
        <div className="alert-card-values">
          <span className="alert-card-temperature" style={{ color }}>
            {value(alert.temperature)}
          </span>
          <span className="alert-card-limit">
            / Limit: {formatAlertLimit(alert.threshold, alert.sensorType, unit, alert.direction)}
          </span>
          <span className="alert-card-since">Since {formatReadingTime(alert.timestamp)}</span>
        </div>
        <div className="alert-card-now" data-testid="alert-now">
          <span>Now {current === null ? '—' : value(current)}</span>
          <span>Peak {value(peak)}</span>
        </div>
        <div className="alert-card-actions">
          <button type="button" className="alerts-button alert-dismiss" onClick={() => onDismiss(alert.sensorId)}>
            Dismiss Alert
          </button>
        </div>
      </GlassCard>
    </motion.article>
  );
}
