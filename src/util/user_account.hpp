#pragma once
// The account the process runs as, from the system's user database.

#include <optional>
#include <string>

namespace orvanta {

struct UserAccount {
    std::string name;  // empty when the entry has none
    std::string home;  // empty when the entry has none
};

// Absent when the system knows no entry for the process's user.
std::optional<UserAccount> current_user_account();

}  // namespace orvanta
