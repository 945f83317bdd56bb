import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import App from './App';
import './index.css';
import { currentWindow } from './shell';

// The window is visible from the start; these requests are refused by the
// shell's capability and only matter where a window starts hidden.
function showWindow() {
  // Refused here as expected, so the failure is not worth a word.
  currentWindow.show().catch(() => {});
}
showWindow();
setTimeout(showWindow, 500);
setTimeout(showWindow, 5000);

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
