#pragma once
// Whether the page the window loads anew has to tell the seller that the
// page's web process ended: typed input is gone, and the last request may
// have been carried out without its answer reaching the page. Only a seller
// who was shown a page has lost anything; an end during the window's first
// load loses nothing and is not told.

namespace orvanta::shell {

class ReloadNotice {
public:
    // The page's ask (bridge_protocol.hpp, RELOAD_NOTICE_COMMAND), made once
    // the page is up: from then on the window has shown a page. True once
    // after each end of a shown page's process, false to every later ask.
    bool take();

    // The page's web process ended; the window loads the page anew. An end
    // while the notice is due (a second end during the reload) keeps it due.
    void process_ended();

private:
    bool m_page_shown = false;
    bool m_due = false;
};

}  // namespace orvanta::shell
