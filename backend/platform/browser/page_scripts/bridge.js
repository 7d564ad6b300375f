// window.calidraShell, the page's only road to the back end (docs/ipc.md). The shell puts
// its `transport` and the `platform` it runs on in front of this script; everything below
// is the same in every shell.
const listeners = new Map();

function deliver(event, payload) {
  const handlers = listeners.get(event);
  if (!handlers) return;
  for (const handler of [...handlers]) {
    // A handler removed by an earlier one during this delivery must not see it.
    if (!handlers.has(handler)) continue;
    try {
      handler({ event, payload });
    } catch (error) {
      console.error(`[calidraShell] A handler of "${event}" failed:`, error);
    }
  }
}

function invoke(command, args = {}) {
  return transport.invoke(String(command), args ?? {});
}

async function listen(event, handler) {
  if (typeof handler !== 'function') throw new TypeError('listen needs a handler function');
  await transport.ready;
  const name = String(event);
  // A wrapper of its own per registration, so one function registered twice is called
  // twice and each unlisten removes exactly its own registration.
  const registration = (shellEvent) => handler(shellEvent);
  let handlers = listeners.get(name);
  if (!handlers) {
    handlers = new Set();
    listeners.set(name, handlers);
  }
  handlers.add(registration);
  return () => {
    handlers.delete(registration);
    if (handlers.size === 0 && listeners.get(name) === handlers) listeners.delete(name);
  };
}

Object.defineProperty(window, 'calidraShell', {
  value: Object.freeze({ invoke, listen, platform }),
  enumerable: true,
});
transport.attach(deliver);
