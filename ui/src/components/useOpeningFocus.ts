// The focus of a dialog that is opening: `place` puts it where the dialog
// wants it and answers whether it is there. It is tried on each frame from
// the first one that draws the dialog until it succeeds, not once the opening
// animation is over. `placed` says whether it has succeeded in this opening;
// until then the dialog keeps the kit's focus lock off, which would put the
// focus on the first thing it can, the close button.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';

export function useOpeningFocus(open: boolean, place: () => boolean) {
  const [placed, setPlaced] = useState(false);
  if (!open && placed) setPlaced(false);
  const latest = useRef(place);
  useLayoutEffect(() => {
    latest.current = place;
  });
  useEffect(() => {
    if (!open || placed) return;
    let frame = requestAnimationFrame(function tryPlace() {
      if (latest.current()) setPlaced(true);
      else frame = requestAnimationFrame(tryPlace);
    });
    return () => cancelAnimationFrame(frame);
  }, [open, placed]);
  return [placed, setPlaced] as const;
}
