// The window's transport: WebKit script messages with replies carry commands; the shell
// pushes event envelopes through a hidden function once the page has attached.
const transport = (() => {
  const channel = window.webkit.messageHandlers.calidra;
  const post = (message) => channel.postMessage(JSON.stringify(message));
  return {
    ready: Promise.resolve(),
    async invoke(command, args) {
      const reply = JSON.parse(await post({ kind: 'invoke', command, args }));
      if ('error' in reply) throw new Error(reply.error);
      return reply.result;
    },
    attach(deliver) {
      Object.defineProperty(window, '__calidraShellDeliver', {
        value: (envelopeText) => {
          const envelope = JSON.parse(envelopeText);
          deliver(envelope.event, envelope.payload);
        },
      });
      post({ kind: 'attach' });
    },
  };
})();
