/*
 * Makes a uniquely named directory, writes test files into it and deletes it all in the
 * destructor, which first gives the owner full rights so that removal can succeed.
 */
#include "temp_directory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace test {

TempDirectory::TempDirectory(std::string_view label) {
    std::string pattern = (fs::temp_directory_path() / (std::string(label) + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary directory from " << pattern;
    m_path = pattern;
}

TempDirectory::~TempDirectory() {
    // Error codes are used throughout because a destructor must not throw.
    std::error_code ec;
    // A test may have taken rights away to make a place unwritable.
    for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_path, ec);
}

fs::path TempDirectory::Write(const std::string& relative, std::string_view bytes) const {
    const fs::path file = m_path / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

}  // namespace test
