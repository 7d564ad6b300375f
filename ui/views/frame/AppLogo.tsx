export function AppLogo() {
  return <img className="app-logo" src="/logo.png" alt="Calidra Logo" width={40} height={40} />;
}
