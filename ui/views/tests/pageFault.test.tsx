import { render, screen } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { PageErrorBoundary } from '../frame/PageErrorBoundary';

afterEach(() => {
  delete window.calidraShell;
});

function Broken(): never {
  throw new TypeError('reading of undefined');
}

it('a screen that throws while drawing shows the fault screen and tells the log once', () => {
  const invoke = vi.fn(() => Promise.resolve(null));
  window.calidraShell = { invoke, listen: vi.fn() };
  // React reports the caught error on the console as well; that is not what is tested.
  vi.spyOn(console, 'error').mockImplementation(() => {});

  render(
    <PageErrorBoundary>
      <Broken />
    </PageErrorBoundary>,
  );

  expect(screen.getByRole('alert').textContent).toContain('TypeError: reading of undefined');
  expect(screen.getByRole('button', { name: 'Reload' })).toBeTruthy();
  expect(invoke).toHaveBeenCalledTimes(1);
  expect(invoke).toHaveBeenCalledWith('report_page_error', {
    message: 'This screen could not be drawn: TypeError: reading of undefined',
  });
});
