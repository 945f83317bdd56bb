/*
 * Checks that the current account matches the process user's password entry, and that the data
 * directory falls back to the account's home when HOME is unset, empty or relative.
 */
#include "util/user_account.hpp"

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "paths.hpp"
#include "support/scoped_env.hpp"

namespace orvanta {
namespace {

TEST(UserAccountTest, IsTheProcessUsersEntry)
{
    passwd const* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    auto account = current_user_account();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->name, entry->pw_name);
    EXPECT_EQ(account->home, entry->pw_dir);
}

// Without a usable HOME the data folder lies under the account's home.
TEST(UserAccountTest, DataDirectoryFallsBackToTheAccountsHome)
{
    auto account = current_user_account();
    ASSERT_TRUE(account);
    ASSERT_TRUE(account->home.starts_with('/'));
    test::ScopedEnv env;
    // XDG_DATA_HOME is cleared so only HOME could choose the folder; each bad HOME value must give
    // the account's home, then .local/share, then the app identifier.
    env.set("XDG_DATA_HOME", std::nullopt);
    for (std::optional<std::string> const& home :
         {std::optional<std::string>{}, std::optional<std::string>{""}, std::optional<std::string>{"relative/home"}}) {
        env.set("HOME", home);
        EXPECT_EQ(resolve_data_dir(), std::filesystem::path(account->home) / ".local/share" / APP_IDENTIFIER);
    }
}

}  // namespace
}  // namespace orvanta
