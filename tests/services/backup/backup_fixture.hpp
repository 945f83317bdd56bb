#pragma once
// Backup tests: the app fixture plus file helpers and a real second start.

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "paths.hpp"
#include "setup.hpp"
#include "support/app_fixture.hpp"
#include "util/file_io.hpp"
#include "util/text.hpp"

namespace orvanta::test {

class BackupFixture : public AppFixture {
protected:
    std::filesystem::path data() const { return m_dir.path(); }
    std::filesystem::path backups() const { return data() / "backups"; }
    std::filesystem::path workspace() const { return data() / ".backup-work"; }
    static std::string text(std::filesystem::path const& path) { return text::path_text(path); }
    static std::string content(std::filesystem::path const& path) { return read_file(path).value_or("<missing>"); }

    // Names in `dir`, sorted.
    static std::vector<std::string> names_in(std::filesystem::path const& dir)
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (auto const& entry : std::filesystem::directory_iterator(dir, ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Ends the running application and starts it again through the real
    // start-up. A start that failed leaves no application: the caller ends
    // its test with ASSERT_TRUE(restart()).
    [[nodiscard]] testing::AssertionResult restart()
    {
        m_state.reset();
        m_context.state = nullptr;
        auto started = setup_core(data());
        if (!started) return testing::AssertionFailure() << "the start failed: " << started.error().debug();
        m_state = std::move(*started);
        m_context.state = m_state.get();
        return testing::AssertionSuccess();
    }

    [[nodiscard]] static testing::AssertionResult set_mtime(std::filesystem::path const& path, time_t seconds)
    {
        struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
            return testing::AssertionFailure() << "cannot set the time of " << path << ": " << std::strerror(errno);
        return testing::AssertionSuccess();
    }
};

}  // namespace orvanta::test
