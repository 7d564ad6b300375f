// Drives the bridge object through what the user interface needs and reports back to the
// test harness through the "report" command.
const shell = window.calidraShell;

async function failureOf(promise) {
  try {
    await promise;
    return null;
  } catch (error) {
    return { isError: error instanceof Error, message: error.message };
  }
}

async function ticksFromAnotherThread() {
  const ticks = [];
  let unlisten;
  const allArrived = new Promise((resolve) => {
    const handler = (event) => {
      ticks.push(event.payload);
      if (ticks.length === 3) resolve();
    };
    unlisten = shell.listen('tick', handler);
  });
  await unlisten;
  await shell.invoke('start_ticks');
  await allArrived;
  (await unlisten)();
  return ticks;
}

async function run() {
  const report = { bridgeBeforePageScripts: window.bridgeBeforePageScripts };
  report.storedBefore = localStorage.getItem('scenario-runs');
  localStorage.setItem('scenario-runs', String(Number(report.storedBefore ?? 0) + 1));
  report.initialized = await shell.invoke('is_initialized');
  report.sensors = await shell.invoke('get_sensors');
  report.unknownCommand = await failureOf(shell.invoke('no_such_command'));
  report.ticks = await ticksFromAnotherThread();
  report.routeStatus = (await fetch('/cpu/history')).status;
  report.missingFileStatus = (await fetch('/assets/missing.js')).status;
  report.styleType = (await fetch('/assets/style.css')).headers.get('Content-Type');
  report.innerSize = [window.innerWidth, window.innerHeight];

  const next = await shell.invoke('report', report);
  if (next.tryNavigation) {
    window.location.href = 'https://example.invalid/';
    await new Promise((resolve) => setTimeout(resolve, 500));
    await shell.invoke('still_here');
  }
}

run().catch((error) => shell.invoke('report', { failure: String(error) }));
