import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { RunningApp } from './harness/runningApp';
import { serveDirectory } from './harness/staticServer';

let root: string;
let server: RunningApp;

beforeAll(async () => {
  root = await mkdtemp(join(tmpdir(), 'calidra-static-'));
  await writeFile(join(root, 'index.html'), '<!doctype html><title>index</title>');
  await writeFile(join(root, 'app.js'), 'export {};');
  server = await serveDirectory(root);
});

afterAll(async () => {
  await server?.close();
  await rm(root, { recursive: true, force: true });
});

describe('the static server of the browser tests', () => {
  it.each([
    ['/', 200, 'text/html; charset=utf-8'],
    ['/cpu', 200, 'text/html; charset=utf-8'],
    ['/app.js', 200, 'text/javascript; charset=utf-8'],
    ['/missing.js', 404, 'text/plain; charset=utf-8'],
    ['/..%2f..%2fetc%2fpasswd.txt', 404, 'text/plain; charset=utf-8'],
    ['/%E0%A4%A.js', 404, 'text/plain; charset=utf-8'],
  ])('GET %s answers %i with %s', async (path, status, type) => {
    const response = await fetch(`${server.url}${path}`);
    expect(response.status).toBe(status);
    expect(response.headers.get('content-type')).toBe(type);
  });
});
