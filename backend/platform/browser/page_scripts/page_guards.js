// What keeps a page from going blank without a word; runs after the bridge object exists.

// Web engines hand the process locale to the page unchanged, and "C" (the locale of many
// minimal installs) is no language tag: Intl calls with it throw, in libraries too, while
// their modules load, and the page would never mount. Only invalid tags are replaced.
{
  const isLanguageTag = (tag) => {
    try {
      return typeof tag === 'string' && Intl.getCanonicalLocales(tag).length === 1;
    } catch {
      return false;
    }
  };
  const offered = Array.from(navigator.languages ?? [], String);
  const valid = offered.filter(isLanguageTag);
  if (!isLanguageTag(navigator.language) || valid.length !== offered.length) {
    if (valid.length === 0) valid.push('en-US');
    const language = isLanguageTag(navigator.language) ? navigator.language : valid[0];
    const languages = Object.freeze(valid);
    Object.defineProperty(navigator, 'language', { get: () => language, configurable: true });
    Object.defineProperty(navigator, 'languages', { get: () => languages, configurable: true });
  }
}

// Uncaught errors and unhandled rejections go to the back end's log, which is where a
// blank or broken window gets diagnosed. A report that cannot be sent is dropped quietly:
// reporting must never cause a report of its own.
{
  const describe = (error) =>
    error instanceof Error ? `${error.name}: ${error.message}` : String(error);
  const report = (message) => {
    invoke('report_page_error', { message }).catch(() => {});
  };
  window.addEventListener('error', (event) => {
    const where = event.filename ? ` (${event.filename}:${event.lineno}:${event.colno})` : '';
    report(`Uncaught ${describe(event.error ?? event.message)}${where}`);
  });
  window.addEventListener('unhandledrejection', (event) => {
    report(`Unhandled promise rejection: ${describe(event.reason)}`);
  });
}
