// The browser shell's transport: commands are POSTs to /api/invoke/{command}; events come
// as Server-Sent Events from /api/events, one envelope per message.
const transport = (() => {
  let opened;
  let refused;
  const ready = new Promise((resolve, reject) => {
    opened = resolve;
    refused = reject;
  });
  // Nobody may be waiting on `ready` when the stream is refused.
  ready.catch(() => {});
  return {
    ready,
    async invoke(command, args) {
      const response = await fetch(`/api/invoke/${encodeURIComponent(command)}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(args),
      });
      const body = await response.json().catch(() => undefined);
      if (!response.ok) throw new Error(body?.error ?? `HTTP status ${response.status}`);
      return body;
    },
    attach(deliver) {
      const source = new EventSource('/api/events');
      source.onopen = () => opened();
      source.onmessage = (message) => {
        const envelope = JSON.parse(message.data);
        deliver(envelope.event, envelope.payload);
      };
      // The browser reconnects by itself after a lost connection; it gives up (CLOSED)
      // only when the shell refuses the stream.
      source.onerror = () => {
        if (source.readyState === EventSource.CLOSED) refused(new Error('The shell refused the event stream'));
      };
    },
  };
})();
