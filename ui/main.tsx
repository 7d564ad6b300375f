import { createRoot } from 'react-dom/client';
import './styles';
import { App } from './views/App';

// The settings store restores itself from local storage when its module loads, which
// happens above, before the first screen is drawn.
createRoot(document.getElementById('root') as HTMLElement).render(<App />);
