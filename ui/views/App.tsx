export function App() {
  return <main>Calidra</main>;
}
