import { Tooltip } from 'antd';
import { Copy, Minus, Square, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { currentWindow, hasBridge } from '../shell';

// The page's own minimize / maximize / close buttons (the window has no native title bar).
export function WindowControls() {
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    if (!hasBridge()) return;
    let unlisten: (() => Promise<void>) | undefined;
    let alive = true;
    // Window requests the shell refuses leave the buttons as they are: the
    // icon keeps its last state and a click does nothing, with no toast in the
    // title bar.
    const read = () => {
      currentWindow
        .isMaximized()
        .then((value) => alive && setMaximized(value))
        .catch(() => {});
    };
    read();
    currentWindow
      .onResized(() => read())
      .then((off) => {
        if (alive) unlisten = off;
        // Unmounted meanwhile: drop the listener; a failure leaves nothing to undo.
        else void off().catch(() => {});
      })
      // Without the event the icon is read again only on the next mount.
      .catch(() => {});
    return () => {
      alive = false;
      // The page is going away; a listener the shell already dropped needs nothing more.
      void unlisten?.().catch(() => {});
    };
  }, []);

  const run = (action: () => Promise<unknown>) => () => {
    if (!hasBridge()) return;
    // A refused click leaves the window as it is (see above).
    action().catch(() => {});
  };

  return (
    <div className="flex items-center">
      <Tooltip title="最小化">
        <button type="button" aria-label="最小化" className="ov-winbtn" onClick={run(currentWindow.minimize)}>
          <Minus size={16} />
        </button>
      </Tooltip>
      <Tooltip title={maximized ? '还原' : '最大化'}>
        <button
          type="button"
          aria-label={maximized ? '还原' : '最大化'}
          className="ov-winbtn"
          onClick={run(currentWindow.toggleMaximize)}
        >
          {maximized ? <Copy size={14} /> : <Square size={14} />}
        </button>
      </Tooltip>
      <Tooltip title="关闭">
        <button type="button" aria-label="关闭" className="ov-winbtn ov-winbtn-close" onClick={run(currentWindow.close)}>
          <X size={16} />
        </button>
      </Tooltip>
    </div>
  );
}
