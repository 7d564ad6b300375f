// A page of another origin on this machine (another port of 127.0.0.1, the closest a
// hostile page can get) that tries every way a page has to make the program's shell run a
// command without a CORS preflight, then sets its title to "done".
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { RunningApp } from './runningApp';

function attackPage(target: string): string {
  return `<!doctype html><title>working</title><body><script>
(async () => {
  const command = ${JSON.stringify(`${target}/api/invoke/set_launch_on_startup`)};
  const body = '{"enabled":true}';
  const quietly = (request) => request.catch(() => {});
  await quietly(fetch(command, { method: 'POST', mode: 'no-cors', headers: { 'Content-Type': 'text/plain' }, body }));
  await quietly(fetch(command, { method: 'POST', mode: 'no-cors', body: new URLSearchParams({ enabled: 'true' }) }));
  await quietly(fetch(command, { method: 'POST', mode: 'no-cors', credentials: 'include', body: new Blob([body]) }));
  // A text/plain form whose field makes the body the JSON text {"enabled":true,"x":"="}.
  const frame = document.createElement('iframe');
  frame.name = 'sink';
  document.body.append(frame);
  const form = document.createElement('form');
  Object.assign(form, { method: 'POST', action: command, target: 'sink', enctype: 'text/plain' });
  const field = document.createElement('input');
  Object.assign(field, { name: '{"enabled":true,"x":"', value: '"}' });
  form.append(field);
  document.body.append(form);
  await new Promise((resolve) => { frame.onload = resolve; form.submit(); });
  document.title = 'done';
})();
</script></body>`;
}

export async function serveCrossSitePage(target: string): Promise<RunningApp> {
  const server = createServer((_request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(attackPage(target));
  });
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
