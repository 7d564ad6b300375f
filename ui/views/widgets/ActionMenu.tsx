import {
  memo,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type KeyboardEvent,
} from 'react';
import { createPortal } from 'react-dom';

export interface ActionMenuItem {
  label: string;
  onSelect: () => void;
}

interface ActionMenuProps {
  /** The button's accessible name, which says whose actions these are. */
  label: string;
  items: readonly ActionMenuItem[];
}

/** Room the list needs below its button before it opens upwards instead. */
const ROOM_BELOW_PX = 200;

// The list is drawn over the page, not inside the card: a card's cell clips what leaves
// it (content-visibility), and a moving ancestor would carry a fixed list along.
function placeUnder(button: HTMLElement): CSSProperties {
  const box = button.getBoundingClientRect();
  const right = Math.max(8, window.innerWidth - box.right);
  return box.bottom + ROOM_BELOW_PX > window.innerHeight && box.top > ROOM_BELOW_PX
    ? { right, bottom: window.innerHeight - box.top + 4 }
    : { right, top: box.bottom + 4 };
}

/**
 * A button with three dots that opens a short list of actions. Arrow keys, Home and End
 * move within the list, Escape closes it and gives the focus back to the button; a click
 * elsewhere or Tab closes it.
 */
export const ActionMenu = memo(function ActionMenu({ label, items }: ActionMenuProps) {
  const [place, setPlace] = useState<CSSProperties | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const listId = useId();
  const open = place !== null;

  const close = (refocus: boolean) => {
    setPlace(null);
    if (refocus) button.current?.focus();
  };

  useLayoutEffect(() => {
    if (open) list.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
  }, [open]);

  useEffect(() => {
    if (!open) return;
    const closeFromOutside = (event: Event) => {
      const target = event.target as Node;
      if (!list.current?.contains(target) && !button.current?.contains(target)) setPlace(null);
    };
    // The list follows its button while the page scrolls (a tap can scroll a little on a
    // phone) and goes once the button has left the view.
    const follow = () => {
      const box = button.current?.getBoundingClientRect();
      const inView = box !== undefined && box.bottom > 0 && box.top < window.innerHeight;
      setPlace(inView ? placeUnder(button.current as HTMLButtonElement) : null);
    };
    document.addEventListener('pointerdown', closeFromOutside, true);
    window.addEventListener('scroll', follow, true);
    window.addEventListener('resize', follow);
    return () => {
      document.removeEventListener('pointerdown', closeFromOutside, true);
      window.removeEventListener('scroll', follow, true);
      window.removeEventListener('resize', follow);
    };
  }, [open]);

  const moveFocus = (event: KeyboardEvent<HTMLDivElement>) => {
    const entries = [...(list.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];
    const at = entries.indexOf(document.activeElement as HTMLElement);
    const next: Record<string, number> = {
      ArrowDown: (at + 1) % entries.length,
      ArrowUp: (at - 1 + entries.length) % entries.length,
      Home: 0,
      End: entries.length - 1,
    };
    if (event.key in next) {
      event.preventDefault();
      entries[next[event.key] as number]?.focus();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      close(true);
    } else if (event.key === 'Tab') {
      close(false);
    }
  };

  return (
    <>
      <button
        ref={button}
        type="button"
        className="action-menu-button"
        aria-label={label}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        onClick={() => (open ? close(false) : setPlace(placeUnder(button.current as HTMLButtonElement)))}
      >
        <svg viewBox="0 0 16 16" width="16" height="16" aria-hidden="true">
          <circle cx="3" cy="8" r="1.5" />
          <circle cx="8" cy="8" r="1.5" />
          <circle cx="13" cy="8" r="1.5" />
        </svg>
      </button>
      {open &&
        createPortal(
          <div
            ref={list}
            id={listId}
            role="menu"
            aria-label={label}
            className="action-menu"
            style={place}
            onKeyDown={moveFocus}
          >
            {items.map((item) => (
              <button
                key={item.label}
                type="button"
                role="menuitem"
                tabIndex={-1}
                className="action-menu-item"
                onClick={() => {
                  // The focus goes back first, so a dialog the action opens can return it there.
                  close(true);
                  item.onSelect();
                }}
              >
                {item.label}
              </button>
            ))}
          </div>,
          document.body,
        )}
    </>
  );
});
