import { act, render, screen } from '@testing-library/react';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { sensorStore } from '../../state/sensorStore';
import { SensorGrid } from '../pages/parts/SensorGrid';
import { resetStores, sensor, showSensors } from './pageFixtures';

/** Stands in for the browser's observer; `report` says which elements are in view. */
class FakeIntersectionObserver {
  static instance: FakeIntersectionObserver | undefined;
  readonly targets: Element[] = [];
  constructor(private readonly callback: IntersectionObserverCallback) {
    FakeIntersectionObserver.instance = this;
  }
  observe(target: Element) {
    this.targets.push(target);
  }
  unobserve(target: Element) {
    const at = this.targets.indexOf(target);
    if (at >= 0) this.targets.splice(at, 1);
  }
  disconnect() {}
  report(target: Element, isIntersecting: boolean) {
    act(() =>
      this.callback([{ target, isIntersecting } as IntersectionObserverEntry], this as unknown as IntersectionObserver),
    );
  }
}

beforeAll(() => vi.stubGlobal('IntersectionObserver', FakeIntersectionObserver));
afterAll(() => vi.unstubAllGlobals());

describe('SensorGrid', () => {
  beforeEach(resetStores);

  it('holds the reading of a card off screen and catches up when it returns', () => {
    const sensors = [sensor('a', 'load', { name: 'Load A' }), sensor('b', 'load', { name: 'Load B' })];
    showSensors(sensors, { a: [10], b: [20] });
    render(<SensorGrid sensors={sensors} />);
    const observer = FakeIntersectionObserver.instance as FakeIntersectionObserver;
    const [cellA, cellB] = observer.targets as [Element, Element];
    observer.report(cellA, true);
    observer.report(cellB, false);

    showSensors(sensors, { a: [11], b: [21] });
    expect(screen.getByText('11.0%')).toBeTruthy();
    expect(screen.getByText('20.0%')).toBeTruthy();

    observer.report(cellB, true);
    expect(screen.getByText('21.0%')).toBeTruthy();
    expect(sensorStore.getState().latestReadings.get('b')?.temperature).toBe(21);
  });

  it('gives a card that left the screen before any reading its first one, then holds it', () => {
    const sensors = [sensor('a', 'load', { name: 'Load A' })];
    showSensors(sensors);
    render(<SensorGrid sensors={sensors} />);
    const observer = FakeIntersectionObserver.instance as FakeIntersectionObserver;
    observer.report(observer.targets.at(-1) as Element, false);

    showSensors(sensors, { a: [10] });
    expect(screen.getByText('10.0%')).toBeTruthy();
    showSensors(sensors, { a: [11] });
    expect(screen.getByText('10.0%')).toBeTruthy();
  });

  it('leaves a card whose content the browser skips to the browser until it renders it again', () => {
    const sensors = [sensor('a', 'load', { name: 'Load A' })];
    showSensors(sensors, { a: [10] });
    render(<SensorGrid sensors={sensors} />);
    const observer = FakeIntersectionObserver.instance as FakeIntersectionObserver;
    const cell = observer.targets.at(-1) as Element;
    const skipped = (value: boolean) =>
      act(
        () => void cell.dispatchEvent(Object.assign(new Event('contentvisibilityautostatechange'), { skipped: value })),
      );

    skipped(true);
    showSensors(sensors, { a: [11] });
    expect(screen.getByText('10.0%')).toBeTruthy();
    expect(observer.targets).not.toContain(cell);

    skipped(false);
    expect(observer.targets).toContain(cell);
    observer.report(cell, true);
    expect(screen.getByText('11.0%')).toBeTruthy();
  });
});
