#pragma once
// A directory of the test's own under the system temp directory: unique (mkdtemp, so
// parallel test processes never share one) and removed with its contents at the end,
// read-only parts included.

#include <filesystem>
#include <string>
#include <string_view>

namespace test {

class TempDirectory {
public:
    /// `label` starts the directory's name, to tell leftovers apart.
    explicit TempDirectory(std::string_view label = "fps-test");
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    ~TempDirectory();

    const std::filesystem::path& Path() const { return m_path; }
    /// Writes `bytes` to `relative` under the directory (parents made); returns the file.
    std::filesystem::path Write(const std::string& relative, std::string_view bytes) const;

private:
    std::filesystem::path m_path;
};

}  // namespace test
