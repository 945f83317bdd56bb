/*
 * Looks up the process's real user ID with getpwuid_r, in a buffer sized by sysconf or 16384 bytes
 * when no size is suggested, and copies the account name and home folder out.
 */
#include "util/user_account.hpp"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace orvanta {

std::optional<UserAccount> current_user_account()
{
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::nullopt;
    return UserAccount{found->pw_name ? found->pw_name : "", found->pw_dir ? found->pw_dir : ""};
}

}  // namespace orvanta
