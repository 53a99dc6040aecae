/*
 * Reads a regular file whole into memory, checking its size against a limit before allocating the
 * buffer, and returns an error naming the file when a step fails.
 */
#include "engine/core/file_bytes.h"

#include <fstream>
#include <string>
#include <system_error>

namespace engine {

Result<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& file, uintmax_t maxBytes, const char* kind) {
    const std::string name = file.string();
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return Error{name + ": no such file"};
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return Error{name + ": cannot read the file size (" + error.message() + ")"};
    if (size > maxBytes) return Error{name + ": file of " + std::to_string(size) + " bytes is too large for " + kind};
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error{name + ": cannot open the file"};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank after its size was taken gives a short read and is refused; bytes added
    // since are left out.
    if (static_cast<uintmax_t>(in.gcount()) != size) return Error{name + ": cannot read the file"};
    return bytes;
}

}  // namespace engine
