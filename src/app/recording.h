#pragma once
// A recorded run: how it started (the random seed, the scene, whether ads were off, the
// stored preferences, the screen size) and, frame by frame, the input events the frame
// applied, its frame time and the digest of the world after it. Replaying the events
// with the same start reproduces the run; the digests say where it did not.
//
// The file is plain text, one item a line, written as the run goes:
//
//   fps-recording 1
//   seed 12345
//   scene GameScene-1            (absent: the run started in the menu)
//   ads off                      (or on)
//   framecounter on              (absent: off)
//   pref 3 LEVEL1                (value, then the key to the end of the line)
//   screen 1280 720              (again whenever the screen size changes)
//   key 22 1                     (events of the next frame, in order)
//   frame 0.016666668 9f0c...    (frame time in seconds, digest in hex: ends a frame)

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/input_feed.h"
#include "engine/core/result.h"

namespace app {

struct RecordedFrame {
    double frameTime = 0.0;
    uint64_t digest = 0;
    /// A screen size that starts with this frame (0 x 0: unchanged).
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<engine::InputEvent> events;
};

struct RecordingStart {
    uint64_t seed = 0;
    std::string scene;
    bool adsOff = false;
    /// --show-fps: the frame counter overlay was shown from the start.
    bool frameCounter = false;
    std::map<std::string, int> preferences;
};

struct Recording {
    RecordingStart start;
    std::vector<RecordedFrame> frames;
};

/// Reads a recording; a fault is reported as "<file>:<line>: <message>" and nothing is
/// returned. Refuses files over 512 MiB, lines over 4 KiB, more than 65,536 events in a
/// frame, frame times that are not finite or not in (0, 1] and screen sides outside
/// 1 to 16,384 pixels.
engine::Result<Recording> ReadRecording(const std::filesystem::path& file);

/// Writes a recording as the run goes: the start at once, then a frame each EndFrame().
/// Every frame is flushed, so a run that crashes keeps what it played.
class RecordingWriter {
public:
    /// Fails with the reason when the file cannot be made.
    static engine::Result<std::unique_ptr<RecordingWriter>> Create(const std::filesystem::path& file,
                                                                   const RecordingStart& start);
    void ScreenSize(int width, int height);
    void Event(const engine::InputEvent& event);
    void EndFrame(double frameTime, uint64_t digest);
    /// False once a write failed (disk full); the run goes on unrecorded.
    bool Good() const { return m_out.good(); }

private:
    explicit RecordingWriter(std::ofstream out) : m_out(std::move(out)) {}
    std::ofstream m_out;
};

/// "key 22 1"-style text of one event, as the file holds it (without the newline).
std::string EventLine(const engine::InputEvent& event);

}  // namespace app
