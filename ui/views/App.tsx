import { MotionConfig } from 'motion/react';
import { BrowserRouter } from 'react-router';
import { AppRoutes } from './AppRoutes';

/** Reduced motion requested by the system turns the springs and slides into plain changes. */
export function App() {
  return (
    <MotionConfig reducedMotion="user">
      <BrowserRouter>
        <AppRoutes />
      </BrowserRouter>
    </MotionConfig>
  );
}
