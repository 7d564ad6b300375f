/** A page's own heading with a line that says what the page is for. */
export function PageTitle({ title, subtitle }: { title: string; subtitle: string }) {
  return (
    <div className="page-title">
      <h2 className="page-title-heading">{title}</h2>
      <p className="page-title-subtitle">{subtitle}</p>
    </div>
  );
}
