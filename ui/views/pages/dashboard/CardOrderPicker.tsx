import { useId } from 'react';
import { DASHBOARD_ORDERS, type DashboardOrder } from '../../../state/settingsStore';
import { useSettings } from '../../../state/storeHooks';

const ORDER_LABELS: Record<DashboardOrder, string> = {
  discovered: 'As discovered',
  hottest: 'Hottest first',
  name: 'By name',
};

/** The order of the cards within each section, kept with the other preferences. */
export function CardOrderPicker() {
  const order = useSettings((state) => state.dashboardOrder);
  const setDashboardOrder = useSettings((state) => state.setDashboardOrder);
  const id = useId();
  return (
    <div className="card-order">
      <label htmlFor={id}>Order</label>
      <span className="card-order-select">
        <select id={id} value={order} onChange={(event) => setDashboardOrder(event.target.value as DashboardOrder)}>
          {DASHBOARD_ORDERS.map((option) => (
            <option key={option} value={option}>
              {ORDER_LABELS[option]}
            </option>
          ))}
        </select>
      </span>
    </div>
  );
}
