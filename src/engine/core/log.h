#pragma once
// The engine's debug log: plain lines at three levels, delivered to every
// registered sink. The game's own defined lines go through here word for word.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogFileSettings;

/// One line as it reached the sinks.
struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    /// Writes one line at info level.
    static void Info(std::string_view text);
    /// Writes one line at warning level.
    static void Warning(std::string_view text);
    /// Writes one line at error level.
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    /// Adds a sink; returns an id for RemoveSink. Sinks are called in the order added.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    /// What a line of this level starts with in text: "", "warning: " or "error: ".
    static const char* LevelPrefix(LogLevel level);

    /// Turns the standard-error sink on or off (on at start).
    static void SetStderrEnabled(bool enabled);

    /// Adds a sink that appends stamped lines to a bounded file (see LogFile).
    /// Returns the sink id, or -1 when the file cannot be opened.
    static int AddFileSink(const LogFileSettings& settings);
};

/// Collects every line written while it lives; tests assert on exact texts.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return m_lines; }
    /// Number of lines whose text equals `text` exactly.
    int Count(std::string_view text) const;
    /// True when some line's text contains `fragment`.
    bool Contains(std::string_view fragment) const;
    void Clear() { m_lines.clear(); }

private:
    std::vector<LogLine> m_lines;
    int m_sink;
};

}  // namespace engine
