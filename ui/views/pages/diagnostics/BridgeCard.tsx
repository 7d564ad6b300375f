import type { ReactNode } from 'react';
import type { BridgeDiagnostics } from '../../../state/records';
import { GlassCard } from '../../widgets/GlassCard';
import { PulseDot } from '../../widgets/PulseDot';
import { bridgePathText, bridgePidText, STATUS_ITEMS, statusShown, timeOrNever } from './diagnosticsDisplay';

function Item({ label, className, children }: { label: string; className?: string; children: ReactNode }) {
  return (
    <div className={['bridge-item', className].filter(Boolean).join(' ')}>
      <dt className="bridge-item-label">{label}</dt>
      <dd className="bridge-item-content">{children}</dd>
    </div>
  );
}

/** The bridge's state flags, counts, process and timing. */
export function BridgeCard({ record, pollCount }: { record: BridgeDiagnostics; pollCount: number }) {
  return (
    <GlassCard animate={false} className="diagnostics-card">
      <h3 className="section-heading diagnostics-card-title">Sensor Bridge</h3>
      <dl className="bridge-grid">
        {STATUS_ITEMS.map((item) => {
          const shown = statusShown(item, record);
          return (
            <Item key={item.label} label={item.label}>
              <span className="bridge-status">
                <PulseDot color={shown.color} pulse={shown.pulse} />
                {shown.text}
              </span>
            </Item>
          );
        })}
        <Item label="Active Sensors">
          <span className="bridge-count bridge-count-safe">{record.sensorCount}</span>
        </Item>
        <Item label="Raw Discovered">
          <span className="bridge-count">{record.rawSensorCount}</span>
        </Item>
        <Item label="Parsed Temperatures">
          <span className="bridge-count bridge-count-primary">{record.parsedTemperatureCount}</span>
        </Item>
        <Item label="Bridge PID">
          <span className="bridge-count bridge-count-primary">{bridgePidText(record.bridgePid)}</span>
        </Item>
        <Item label="JSON Parse Errors">
          <span className="bridge-count bridge-parse-errors" data-failing={record.jsonParseErrors > 0}>
            {record.jsonParseErrors}
          </span>
        </Item>
        <Item label="Last Payload">
          <span className="bridge-time">{timeOrNever(record.lastPayloadTimestamp)}</span>
        </Item>
        <Item label="Bridge Path" className="bridge-item-wide">
          <span className="bridge-path">{bridgePathText(record.bridgePath)}</span>
        </Item>
        <Item label="Last Refresh">
          <span className="bridge-time">{timeOrNever(record.lastRefresh)}</span>
          <span className="bridge-poll">Poll #{pollCount}</span>
        </Item>
      </dl>
    </GlassCard>
  );
}
