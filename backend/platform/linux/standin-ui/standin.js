// Exercises the shell's bridge object: calls the five commands and lists every event.
const commands = ['is_initialized', 'get_sensors', 'get_readings', 'get_cpu_metrics', 'get_diagnostics'];
const events = ['backend-status', 'sensor-readings', 'cpu-metrics', 'diagnostics-update'];
const shownEvents = 50;

const shell = window.calidraShell;
const shellState = document.getElementById('shell-state');
const commandList = document.getElementById('commands');
const eventList = document.getElementById('events');

function brief(value) {
  const text = JSON.stringify(value);
  return text.length > 400 ? `${text.slice(0, 400)}… (${text.length} characters)` : text;
}

async function callCommands() {
  commandList.replaceChildren();
  for (const command of commands) {
    const row = document.createElement('pre');
    try {
      row.textContent = `${command} → ${brief(await shell.invoke(command))}`;
    } catch (error) {
      row.textContent = `${command} failed: ${error.message}`;
      row.className = 'failed';
    }
    commandList.append(row);
  }
}

function showEvent({ event, payload }) {
  const item = document.createElement('li');
  item.textContent = `${new Date().toLocaleTimeString()} ${event}: ${brief(payload)}`;
  eventList.prepend(item);
  while (eventList.children.length > shownEvents) eventList.lastElementChild.remove();
}

if (shell) {
  shellState.textContent = 'Connected to the shell.';
  for (const event of events) shell.listen(event, showEvent);
  document.getElementById('refresh').addEventListener('click', callCommands);
  callCommands();
} else {
  shellState.textContent = 'No shell: this page was opened outside Calidra.';
}
