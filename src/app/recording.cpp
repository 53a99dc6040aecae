/*
 * Turns a recorded run into lines of text and back. RecordingWriter::Create() writes the magic
 * line and the start; ScreenSize() and Event() then add lines that EndFrame() closes as one frame.
 * ReadRecording() hands each later line to a Reader, which picks a handler by the first word,
 * stores start items directly and gathers screen and event lines in a pending frame until a frame
 * line completes it. Both directions share the magic line and the table of event words, so a
 * format change has to be made on both sides. The first fault ends the reading and no partial
 * recording is returned.
 */
#include "app/recording.h"

#include <array>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>
#include <system_error>

namespace app {
namespace {

using engine::InputEvent;
using engine::InputEventType;

constexpr std::string_view kMagic = "fps-recording 1";
constexpr std::uintmax_t kMaxFileBytes = 512ull * 1024 * 1024;
constexpr size_t kMaxLineBytes = 4096;
constexpr size_t kMaxEventsPerFrame = 65536;
constexpr int kMaxScreenSide = 16384;
// Event codes are accepted from -1,048,576 to 1,048,576, both ends included.
constexpr int kMaxCode = 1 << 20;

struct EventKind {
    InputEventType type;
    std::string_view word;
};
// Used both ways: WordOf() goes from type to word when writing, Reader::Line() from word to type
// when reading. A word must hold no space, since lines are split at spaces, and must differ from
// the start items' words, which Line() tests first.
constexpr std::array<EventKind, 8> kEventKinds = {{
    {InputEventType::Key, "key"},
    {InputEventType::MouseButton, "mousebutton"},
    {InputEventType::MouseMove, "mousemove"},
    {InputEventType::MouseMotion, "mousemotion"},
    {InputEventType::Scroll, "scroll"},
    {InputEventType::GamepadButton, "padbutton"},
    {InputEventType::GamepadAxis, "padaxis"},
    {InputEventType::Touch, "touch"},
}};

std::string_view WordOf(InputEventType type) {
    for (const EventKind& kind : kEventKinds)
        if (kind.type == type) return kind.word;
    // A type without a row in the table is written as "?", which Reader::Line() refuses as an
    // unknown item.
    return "?";
}

// Shortest text that reads back to the same float or double.
template <typename F>
std::string Number(F value) {
    std::array<char, 64> text{};
    auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? std::string(text.data(), end) : std::string("0");
}

// Splits a line at single spaces; the last part keeps the rest of the line when
// `restFrom` is reached.
std::vector<std::string_view> Words(std::string_view line, size_t restFrom = SIZE_MAX) {
    // "pref 3 LEVEL 1" with restFrom 2 gives "pref", "3" and "LEVEL 1". Two spaces in a row give
    // an empty word, which Parse() refuses; a single space at the end of the line adds no word.
    // The views point into the caller's line and are valid only as long as it is.
    std::vector<std::string_view> words;
    while (!line.empty()) {
        if (words.size() == restFrom) {
            words.push_back(line);
            break;
        }
        const size_t space = line.find(' ');
        words.push_back(line.substr(0, space));
        if (space == std::string_view::npos) break;
        line.remove_prefix(space + 1);
    }
    return words;
}

// Reads the whole of the text or fails: "12x", an empty word and a number too large for T are all
// refused. Floating-point values must also be finite, because from_chars accepts "inf" and "nan".
template <typename T>
bool Parse(std::string_view text, T& out) {
    if (text.empty()) return false;
    if constexpr (std::is_floating_point_v<T>) {
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
        return error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
    } else {
        // A uint64_t is read as hex because digests are written that way; the seed is decimal and
        // goes through ParseDecimal() instead.
        const int base = std::is_same_v<T, uint64_t> ? 16 : 10;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
        return error == std::errc() && end == text.data() + text.size();
    }
}

// The reader's position and the recording it builds.
class Reader {
public:
    Reader(std::string fileName, Recording& recording) : m_file(std::move(fileName)), m_recording(recording) {}

    std::string Fault(int line, const std::string& message) const {
        return m_file + ":" + std::to_string(line) + ": " + message;
    }

    /// Empty when the line was understood, else what is wrong with it.
    std::string Line(std::string_view line) {
        // Preference keys and scene names may hold spaces, so the split stops before them and
        // keeps the rest of the line as one word. The other items are split fully, which lets
        // their handlers find surplus words by the count.
        const auto words = Words(line, line.starts_with("pref ") ? 2 : line.starts_with("scene ") ? 1 : SIZE_MAX);
        if (words.empty()) return "an empty line";
        const std::string_view head = words[0];
        if (head == "seed") return Seed(words);
        if (head == "scene") return SceneName(words);
        if (head == "ads") return Ads(words);
        if (head == "framecounter") return FrameCounter(words);
        if (head == "pref") return Preference(words);
        if (head == "screen") return Screen(words);
        if (head == "frame") return Frame(words);
        for (const EventKind& kind : kEventKinds)
            if (head == kind.word) return Event(kind.type, words);
        return "unknown item '" + std::string(head) + "'";
    }

    /// Events after the last frame line belong to no frame.
    std::string Finish() const {
        // A screen line counts as well: its size is kept in the pending frame and would be lost
        // without a frame line after it.
        if (!m_pending.events.empty() || m_pending.screenWidth) return "events after the last frame";
        return {};
    }

private:
    std::string Seed(const std::vector<std::string_view>& words) {
        uint64_t seed = 0;
        if (words.size() != 2 || !ParseDecimal(words[1], seed)) return "'seed' needs one whole number";
        m_recording.start.seed = seed;
        return {};
    }
    std::string SceneName(const std::vector<std::string_view>& words) {
        if (words.size() != 2) return "'scene' needs one scene name";
        m_recording.start.scene = std::string(words[1]);
        return {};
    }
    std::string Ads(const std::vector<std::string_view>& words) {
        if (words.size() != 2 || (words[1] != "on" && words[1] != "off")) return "'ads' needs on or off";
        m_recording.start.adsOff = words[1] == "off";
        return {};
    }
    std::string FrameCounter(const std::vector<std::string_view>& words) {
        if (words.size() != 2 || (words[1] != "on" && words[1] != "off")) return "'framecounter' needs on or off";
        m_recording.start.frameCounter = words[1] == "on";
        return {};
    }
    std::string Preference(const std::vector<std::string_view>& words) {
        int value = 0;
        if (words.size() != 3 || !Parse(words[1], value)) return "'pref' needs a whole number and a key";
        // A key given twice keeps its last value.
        m_recording.start.preferences[std::string(words[2])] = value;
        return {};
    }
    std::string Screen(const std::vector<std::string_view>& words) {
        int width = 0, height = 0;
        if (words.size() != 3 || !Parse(words[1], width) || !Parse(words[2], height) || width < 1 ||
            height < 1 || width > kMaxScreenSide || height > kMaxScreenSide)
            return "'screen' needs a width and a height of 1 to " + std::to_string(kMaxScreenSide) + " pixels";
        // Held for the frame that the next frame line ends. A second screen line before that
        // replaces the first.
        m_pending.screenWidth = width;
        m_pending.screenHeight = height;
        return {};
    }
    std::string Frame(const std::vector<std::string_view>& words) {
        if (words.size() != 3 || !Parse(words[1], m_pending.frameTime) || !Parse(words[2], m_pending.digest))
            return "'frame' needs a frame time and a digest in hex";
        // Written as a negated range so that a value which compares false with everything would be
        // refused too. 0 is out, 1 is in.
        if (!(m_pending.frameTime > 0.0 && m_pending.frameTime <= 1.0))
            return "frame time " + std::string(words[1]) + " is not in (0, 1] seconds";
        m_recording.frames.push_back(std::move(m_pending));
        // The moved-from frame is replaced by a fresh one, so the next frame starts without events
        // and with a 0 x 0 screen, meaning unchanged.
        m_pending = RecordedFrame{};
        return {};
    }
    std::string Event(InputEventType type, const std::vector<std::string_view>& words) {
        // Checked before the event is added: the 65,536th still fits, the next one is refused.
        if (m_pending.events.size() >= kMaxEventsPerFrame)
            return "more than " + std::to_string(kMaxEventsPerFrame) + " events in one frame";
        InputEvent event;
        event.type = type;
        bool read = false;
        switch (type) {
            case InputEventType::Key:
            case InputEventType::MouseButton:
            case InputEventType::GamepadButton: {
                int down = 0;
                // The state must be exactly 0 or 1, as EventLine() writes it: "key 22 1" is code
                // 22 going down, "key 22 0" the same code going up.
                read = words.size() == 3 && Parse(words[1], event.code) && Parse(words[2], down) &&
                       (down == 0 || down == 1);
                event.down = down == 1;
                break;
            }
            case InputEventType::MouseMove:
            case InputEventType::MouseMotion:
                read = words.size() == 3 && Parse(words[1], event.vector.x) && Parse(words[2], event.vector.y);
                break;
            case InputEventType::Scroll: read = words.size() == 2 && Parse(words[1], event.amount); break;
            case InputEventType::GamepadAxis:
                read = words.size() == 3 && Parse(words[1], event.code) && Parse(words[2], event.amount);
                break;
            case InputEventType::Touch: {
                int phase = 0;
                // The phase is compared with Canceled, so that must stay the last value of
                // TouchPhase for this check to let the others through. A number out of range
                // leaves `read` false, and the event is dropped below before its phase is used.
                read = words.size() == 5 && Parse(words[1], event.code) && Parse(words[2], event.vector.x) &&
                       Parse(words[3], event.vector.y) && Parse(words[4], phase) && phase >= 0 &&
                       phase <= static_cast<int>(engine::TouchPhase::Canceled);
                event.phase = static_cast<engine::TouchPhase>(phase);
                break;
            }
        }
        if (!read || event.code < -kMaxCode || event.code > kMaxCode)
            return "a '" + std::string(words[0]) + "' event with values it cannot take";
        m_pending.events.push_back(event);
        return {};
    }
    // Parse() would take the seed's digits as hex: "10" would become 16. Overflow and trailing
    // characters are refused here as well.
    static bool ParseDecimal(std::string_view text, uint64_t& out) {
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, 10);
        return !text.empty() && error == std::errc() && end == text.data() + text.size();
    }

    std::string m_file;
    // Not owned: the recording must outlive the reader, which fills it line by line.
    Recording& m_recording;
    // The frame being gathered; Frame() moves it into the recording.
    RecordedFrame m_pending;
};

}  // namespace

// The counterpart of Reader::Event(): the number and order of fields have to match what that
// reads. Coordinates and amounts go through Number(), so a replay gets back the very same values
// rather than rounded ones.
std::string EventLine(const InputEvent& event) {
    std::string line(WordOf(event.type));
    switch (event.type) {
        case InputEventType::Key:
        case InputEventType::MouseButton:
        case InputEventType::GamepadButton:
            return line + " " + std::to_string(event.code) + (event.down ? " 1" : " 0");
        case InputEventType::MouseMove:
        case InputEventType::MouseMotion: return line + " " + Number(event.vector.x) + " " + Number(event.vector.y);
        case InputEventType::Scroll: return line + " " + Number(event.amount);
        case InputEventType::GamepadAxis: return line + " " + std::to_string(event.code) + " " + Number(event.amount);
        case InputEventType::Touch:
            return line + " " + std::to_string(event.code) + " " + Number(event.vector.x) + " " +
                   Number(event.vector.y) + " " + std::to_string(static_cast<int>(event.phase));
    }
    return line;
}

engine::Result<Recording> ReadRecording(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::error_code error;
    // The size is checked before anything is read, so an oversized file is refused without
    // building a recording from it.
    const std::uintmax_t bytes = std::filesystem::file_size(file, error);
    if (error) return engine::Error{name + ": cannot read the recording: " + error.message()};
    if (bytes > kMaxFileBytes) return engine::Error{name + ": a recording of " + std::to_string(bytes) +
                                                    " bytes is more than this game replays"};
    std::ifstream in(file, std::ios::binary);
    if (!in) return engine::Error{name + ": cannot open the recording"};

    Recording recording;
    Reader reader(name, recording);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.size() > kMaxLineBytes) return engine::Error{reader.Fault(number, "a line longer than 4 KiB")};
        // Accepts files whose line ends became CR LF. This comes before the magic line is
        // compared, which must match in full, and after the length check, so the CR counts towards
        // the limit.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1) {
            if (line != kMagic) return engine::Error{reader.Fault(1, "not a recording of this game")};
            continue;
        }
        if (std::string fault = reader.Line(line); !fault.empty()) return engine::Error{reader.Fault(number, fault)};
    }
    if (number == 0) return engine::Error{reader.Fault(1, "an empty file is not a recording")};
    if (std::string fault = reader.Finish(); !fault.empty()) return engine::Error{reader.Fault(number, fault)};
    return recording;
}

engine::Result<std::unique_ptr<RecordingWriter>> RecordingWriter::Create(const std::filesystem::path& file,
                                                                         const RecordingStart& start) {
    // Truncates a file that already exists. Binary mode keeps "\n" a single byte on every
    // platform.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return engine::Error{"cannot write the recording " + file.string()};
    out << kMagic << "\nseed " << start.seed << "\n";
    // The scene and frame counter lines are left out at their defaults, and the reader's
    // RecordingStart then keeps an empty scene and a counter that is off.
    if (!start.scene.empty()) out << "scene " << start.scene << "\n";
    out << "ads " << (start.adsOff ? "off" : "on") << "\n";
    if (start.frameCounter) out << "framecounter on\n";
    for (const auto& [key, value] : start.preferences) {
        // A key the line format cannot carry cannot be replayed either; none of the
        // game's keys hold a line break.
        if (key.find_first_of("\r\n") != std::string::npos) continue;
        out << "pref " << value << " " << key << "\n";
    }
    // Pushes the buffered start out before the check, so that a full disk can be reported here
    // rather than after the run has begun.
    out.flush();
    if (!out) return engine::Error{"cannot write the recording " + file.string()};
    return std::unique_ptr<RecordingWriter>(new RecordingWriter(std::move(out)));
}

void RecordingWriter::ScreenSize(int width, int height) { m_out << "screen " << width << " " << height << "\n"; }

void RecordingWriter::Event(const InputEvent& event) { m_out << EventLine(event) << "\n"; }

// Must come after the frame's ScreenSize() and Event() calls, since the reader assigns those lines
// to the next frame line.
void RecordingWriter::EndFrame(double frameTime, uint64_t digest) {
    // A stream of its own, because std::hex stays set: on m_out it would turn later screen sizes
    // into hex as well. A digest of 255 is written as "ff", without a prefix.
    std::ostringstream hex;
    hex << std::hex << digest;
    m_out << "frame " << Number(frameTime) << " " << hex.str() << "\n";
    m_out.flush();
}

}  // namespace app
