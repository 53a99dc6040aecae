/*
 * Appends stamped lines to a file and tracks its size in m_size, so the bound is checked without
 * asking the file system each time. Open reads the starting size, moves a full file aside and then
 * opens the stream. Write repeats the move and reopening when the next line would not fit.
 */
#include "engine/core/log_file.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {
namespace fs = std::filesystem;
namespace {

// "2026-12-23 12:02:06.123 " in local time.
std::string Stamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so both parts of the stamp agree.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + length, sizeof text - length, ".%03d ", static_cast<int>(millis));
    return text;
}

}  // namespace

std::unique_ptr<LogFile> LogFile::Open(const LogFileSettings& settings, std::string* whyNot) {
    std::unique_ptr<LogFile> file(new LogFile(settings));
    std::error_code ec;
    if (settings.path.has_parent_path()) fs::create_directories(settings.path.parent_path(), ec);
    const std::uintmax_t size = fs::file_size(settings.path, ec);
    // A file that does not exist yet gives an error here and counts as empty.
    file->m_size = ec ? 0 : size;
    if (file->m_size >= settings.maxBytes) file->MoveAside();
    if (!file->Reopen()) {
        if (whyNot) *whyNot = "cannot write " + settings.path.string();
        return nullptr;
    }
    if (!settings.runLine.empty()) file->Write(LogLevel::Info, settings.runLine);
    return file;
}

void LogFile::Write(LogLevel level, const std::string& text) {
    const std::string line = Stamp() + Log::LevelPrefix(level) + text + '\n';
    // With maxBytes 100 and 90 bytes used, a 10-byte line still fits and an 11-byte one moves the
    // file. An empty file is not moved, so a line longer than the bound is written whole.
    if (m_size > 0 && m_size + line.size() > m_settings.maxBytes) {
        MoveAside();
        Reopen();
    }
    if (!m_out.is_open()) return;
    m_out << line;
    m_out.flush();
    if (m_out) m_size += line.size();
}

fs::path LogFile::OlderFile() const {
    fs::path older = m_settings.path;
    older += ".1";
    return older;
}

bool LogFile::Reopen() {
    m_out.close();
    // Closing a stream that is not open sets its fail bit, as after MoveAside, so the flags are
    // cleared.
    m_out.clear();
    m_out.open(m_settings.path, std::ios::app | std::ios::binary);
    return m_out.is_open();
}

void LogFile::MoveAside() {
    m_out.close();
    std::error_code ec;
    fs::rename(m_settings.path, OlderFile(), ec);
    // Where it cannot be moved, it is started again: the bound matters more than old lines.
    if (ec) fs::resize_file(m_settings.path, 0, ec);
    m_size = 0;
}

}  // namespace engine
