/*
 * Passes each line to standard error, when that is enabled, and then to the registered sinks. The
 * three level calls go through Write, and all calls share one state that holds the sink list, the
 * next id and the standard-error switch. File logging and LogCapture register ordinary sinks, so
 * they see only what is written while they are registered.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <memory>

#include "engine/core/log_file.h"

namespace engine {
namespace {

struct SinkEntry {
    int id;
    Log::Sink sink;
};

struct LogState {
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool stderrEnabled = true;
};

// Built on first use, so logging also works from another file's static initialisers.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* Log::LevelPrefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
    }
    return "";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    // The copy gives fprintf a terminated string, which a string_view does not promise.
    LogLine line{level, std::string(text)};
    LogState& state = State();
    if (state.stderrEnabled) {
        std::fprintf(stderr, "%s%s\n", LevelPrefix(level), line.text.c_str());
    }
    // A sink may add or remove sinks; walk over a copy.
    std::vector<SinkEntry> sinks = state.sinks;
    // A sink removed by an earlier one still gets this line; one added now first sees the next.
    for (const SinkEntry& entry : sinks) entry.sink(line);
}

int Log::AddSink(Sink sink) {
    LogState& state = State();
    int id = state.nextId++;
    state.sinks.push_back({id, std::move(sink)});
    return id;
}

void Log::RemoveSink(int id) {
    auto& sinks = State().sinks;
    std::erase_if(sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void Log::SetStderrEnabled(bool enabled) { State().stderrEnabled = enabled; }

int Log::AddFileSink(const LogFileSettings& settings) {
    std::shared_ptr<LogFile> file = LogFile::Open(settings);
    if (!file) return -1;
    // The lambda shares ownership of the file because std::function needs a copyable target; the
    // file closes once the last copy of the sink is gone.
    return AddSink([file](const LogLine& line) { file->Write(line.level, line.text); });
}

LogCapture::LogCapture()
    : m_sink(Log::AddSink([this](const LogLine& line) { m_lines.push_back(line); })) {}

// The sink holds `this`, so it has to be unregistered before m_lines is destroyed.
LogCapture::~LogCapture() { Log::RemoveSink(m_sink); }

int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (const LogLine& line : m_lines) n += line.text == text ? 1 : 0;
    return n;
}

bool LogCapture::Contains(std::string_view fragment) const {
    for (const LogLine& line : m_lines) {
        if (line.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

}  // namespace engine
