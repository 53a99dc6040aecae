#pragma once
// Recording a run and replaying one, around the main loop's frames. The recorder takes
// the events queued for each frame (by the devices or the autoplay bot), writes them
// down and queues them again; after the frame it writes the frame time and the world's
// digest. The replayer drops what the devices queued, queues the recorded events, runs
// the recorded frame time and compares the digests: the first frame that differs ends
// the replay and is named.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/recording.h"

namespace engine {
class Engine;
}

namespace app {

class Recorder {
public:
    explicit Recorder(std::unique_ptr<RecordingWriter> writer) : m_writer(std::move(writer)) {}
    /// Before a frame: writes the screen size when it changed and the frame's events.
    void BeforeFrame();
    /// After a frame: its frame time and the world's digest.
    void AfterFrame(const engine::Engine& engine, double frameTime);
    /// False once the file could not be written; the run goes on.
    bool Good() const { return m_writer->Good(); }

private:
    std::unique_ptr<RecordingWriter> m_writer;
    int m_width = 0;
    int m_height = 0;
};

class Replayer {
public:
    explicit Replayer(Recording recording) : m_recording(std::move(recording)) {}
    const RecordingStart& Start() const { return m_recording.start; }
    /// True when every recorded frame has been played.
    bool Done() const { return m_next >= m_recording.frames.size(); }
    /// Before a frame (not Done()): replaces the queued events with the frame's, sets
    /// the recorded screen size and returns the recorded frame time.
    double BeforeFrame();
    /// After the frame: false when its digest is not the recorded one.
    bool AfterFrame(const engine::Engine& engine);
    /// The first frame (counted from 1) whose digest differed, if one did.
    std::optional<long> FirstDifference() const { return m_difference; }
    long FramesPlayed() const { return static_cast<long>(m_next); }
    long FrameCount() const { return static_cast<long>(m_recording.frames.size()); }

private:
    Recording m_recording;
    size_t m_next = 0;
    std::optional<long> m_difference;
};

}  // namespace app
