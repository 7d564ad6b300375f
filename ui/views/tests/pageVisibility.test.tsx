import { act, render, screen } from '@testing-library/react';
import { Profiler } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { sensorStore } from '../../state/sensorStore';
import { useSensors } from '../../state/storeHooks';
import { resetStores, sensor } from './pageFixtures';

function setVisibility(state: DocumentVisibilityState) {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
  act(() => {
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

function SensorCount() {
  return <p>{useSensors((state) => state.sensors.length)} sensors</p>;
}

let draws = 0;
const countDraw = () => {
  draws += 1;
};

afterEach(() => {
  setVisibility('visible');
  resetStores();
});

describe('views while the page is hidden', () => {
  it('are not redrawn by store changes, and catch up once on the next show', () => {
    render(
      <Profiler id="count" onRender={countDraw}>
        <SensorCount />
      </Profiler>,
    );
    act(() => sensorStore.getState().setSensors([sensor('a')]));
    expect(screen.getByText('1 sensors')).toBeTruthy();

    setVisibility('hidden');
    const drawsWhenHidden = draws;
    act(() => sensorStore.getState().setSensors([sensor('a'), sensor('b')]));
    act(() => sensorStore.getState().setSensors([sensor('a'), sensor('b'), sensor('c')]));
    expect(screen.getByText('1 sensors')).toBeTruthy();
    expect(draws).toBe(drawsWhenHidden);

    setVisibility('visible');
    expect(screen.getByText('3 sensors')).toBeTruthy();
    expect(draws).toBe(drawsWhenHidden + 1);
    // Shown again with nothing new: nothing to draw.
    setVisibility('hidden');
    setVisibility('visible');
    expect(draws).toBe(drawsWhenHidden + 1);
  });
});
