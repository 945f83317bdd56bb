#include "shell/reload_notice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta::shell {
namespace {

TEST(ReloadNotice, TellsOnceAfterEachEndOfAShownPage)
{
    // A run of events: 'a' the page asks, 'e' its web process ends. `answers`
    // are the answers to the asks, in order ('+' true, '-' false).
    struct Case {
        char const* what;
        std::string events;
        std::string answers;
    };
    for (auto const& [what, events, answers] : std::initializer_list<Case>{
             {"nothing ended", "aa", "--"},
             {"a shown page ended", "aeaa", "-+-"},
             {"ended during the first load", "eaa", "--"},
             {"ended twice during the first load", "eea", "-"},
             {"a shown page ended, and again during the reload", "aeeaa", "-+-"},
             {"ended again once the reloaded page was told", "aeaea", "-++"},
             {"the first load ended, then the page it showed", "eaea", "-+"},
         }) {
        ReloadNotice notice;
        std::string got;
        for (char event : events) {
            if (event == 'a') got += notice.take() ? '+' : '-';
            else notice.process_ended();
        }
        EXPECT_EQ(got, answers) << what << " (" << events << ")";
    }
}

}  // namespace
}  // namespace orvanta::shell
