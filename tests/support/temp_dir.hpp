#pragma once
// A fresh temporary directory per test, removed afterwards.

#include <filesystem>
#include <string>

namespace orvanta::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;
    std::filesystem::path const& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace orvanta::test
