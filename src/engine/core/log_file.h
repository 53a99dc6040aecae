#pragma once
// The log's file: every line stamped with the local date and time (to the millisecond),
// each run opened by a line of its own, and the file kept bounded: a line that would take
// it past `maxBytes` first moves it to `<file>.1` (replacing an older one) and starts a
// fresh file, so at most about twice `maxBytes` is kept. A file already past the bound
// when opened is moved the same way.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/log.h"

namespace engine {

struct LogFileSettings {
    std::filesystem::path path;
    std::uintmax_t maxBytes = 1024 * 1024;
    /// Written first, stamped like every line, to mark the start of a run; empty: none.
    std::string runLine;
};

class LogFile {
public:
    /// Opens `settings.path` for appending (directories created) and writes the run
    /// line. Returns nullptr, with the reason in `whyNot` when given, when it cannot.
    static std::unique_ptr<LogFile> Open(const LogFileSettings& settings, std::string* whyNot = nullptr);

    /// Appends one stamped line, moving the file aside first when it would grow past
    /// the bound. A line that cannot be written is dropped: the log has nowhere to say so.
    void Write(LogLevel level, const std::string& text);
    /// The file moved aside when the bound is passed.
    std::filesystem::path OlderFile() const;

private:
    explicit LogFile(LogFileSettings settings) : m_settings(std::move(settings)) {}
    bool Reopen();
    void MoveAside();

    LogFileSettings m_settings;
    std::ofstream m_out;
    std::uintmax_t m_size = 0;
};

}  // namespace engine
