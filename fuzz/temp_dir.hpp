/*
 * Makes a fresh directory under the system temporary directory and deletes it with its contents on
 * destruction; copying is refused so only one object removes it.
 */
#pragma once
// A private temporary directory for the length of a fuzzing run.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace orvanta::fuzz {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-fuzz-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, so pattern then names the new directory.
        if (!::mkdtemp(pattern.data())) std::abort();
        m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    std::filesystem::path const& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace orvanta::fuzz
