/*
 * Marks a shown page's process end so the next take() reports it once.
 */
#include "shell/reload_notice.hpp"

#include <utility>

namespace orvanta::shell {

bool ReloadNotice::take()
{
    m_page_shown = true;
    return std::exchange(m_due, false);
}

void ReloadNotice::process_ended()
{
    if (m_page_shown) m_due = true;
}

}  // namespace orvanta::shell
