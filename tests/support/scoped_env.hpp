/*
 * Keeps environment changes local to one test. The first `set` of a name records its prior value
 * or absence, and the destructor puts every recorded name back. Copying is deleted so the restore
 * cannot run twice.
 */
#pragma once
// Sets or clears environment variables for one test and restores them after.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace orvanta::test {

class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(ScopedEnv const&) = delete;
    ScopedEnv& operator=(ScopedEnv const&) = delete;
    ~ScopedEnv()
    {
        for (auto const& [name, value] : m_saved) apply(name, value);
    }

    // nullopt unsets the variable.
    void set(std::string const& name, std::optional<std::string> const& value)
    {
        // Only the first `set` records, so the value restored is the one from before the test, not
        // an intermediate one.
        if (!m_saved.contains(name)) {
            char const* old = std::getenv(name.c_str());
            // An absent variable is stored as nullopt, so restoring it unsets it again.
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        apply(name, value);
    }

private:
    static void apply(std::string const& name, std::optional<std::string> const& value)
    {
        // The overwrite flag is 1, so an existing value is replaced.
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

}  // namespace orvanta::test
