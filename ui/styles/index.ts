// Every style sheet of the user interface, loaded once by the entry point. The fonts are
// bundled from npm packages so nothing is fetched from the network at run time.
import '@fontsource/inter/400.css';
import '@fontsource/jetbrains-mono/400.css';
import './fonts/emoji.css';
import 'uplot/dist/uPlot.min.css';
import './global.css';
import './frame.css';
import './widgets.css';
import './charts.css';
import './pages.css';
import './dialogs.css';
import './dashboard.css';
import './chartsPage.css';
import './pages/parts.css';
import './pages/detail.css';
import './pages/alerts.css';
import './pages/settings.css';
import './pages/diagnostics.css';
import './pages/sensors.css';
import './ruleEditor.css';
import './pageFault.css';
