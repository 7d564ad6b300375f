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

// The shell's answer to a permission request, or "no answer" when none comes in a few
// seconds.
function answerWithin(promise) {
  const timeout = new Promise((resolve) => setTimeout(() => resolve('no answer'), 3000));
  return Promise.race([promise, timeout]);
}

function geolocationAnswer() {
  return new Promise((resolve) => {
    navigator.geolocation.getCurrentPosition(
      () => resolve('granted'),
      (error) => resolve(error.code === error.PERMISSION_DENIED ? 'denied' : `error ${error.code}`),
    );
  });
}

async function permissionAnswers() {
  return {
    notification: typeof Notification === 'undefined' ? 'unsupported' : Notification.permission,
    geolocation: navigator.geolocation ? await answerWithin(geolocationAnswer()) : 'unsupported',
  };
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
  const findings = next.askPermissions ? { permissions: await permissionAnswers() } : {};
  if (next.tryNavigation) {
    window.location.href = 'https://example.invalid/';
    await new Promise((resolve) => setTimeout(resolve, 500));
    await shell.invoke('still_here', findings);
  }
}

run().catch((error) => shell.invoke('report', { failure: String(error) }));
