// The page's first script, a classic one as the first of a built page may be: the shell must
// have installed its bridge before it runs. (A file, since the browser shell's page runs no
// inline script but its own.)
window.bridgeBeforePageScripts = typeof window.calidraShell === 'object';
