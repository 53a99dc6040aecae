/*
 * Wraps each frame of the main loop in a BeforeFrame() and AfterFrame() pair, which must be called
 * in that order. The recorder passes the queued events on after writing them; the replayer
 * substitutes recorded ones and moves to the next frame only in AfterFrame().
 */
#include "app/run_recorder.h"

#include "engine/core/engine.h"
#include "engine/core/input_feed.h"
#include "engine/render/screen_driver.h"
#include "engine/scene/world_hash.h"
#include "engine/ui/ui_system.h"

namespace app {

void Recorder::BeforeFrame() {
    const engine::Vec2 screen = engine::UiSystem::ScreenSize();
    const int width = static_cast<int>(screen.x);
    const int height = static_cast<int>(screen.y);
    // The stored size starts at 0 x 0, so the first frame writes its screen size.
    if (width != m_width || height != m_height) {
        m_writer->ScreenSize(width, height);
        m_width = width;
        m_height = height;
    }
    std::vector<engine::InputEvent> events = engine::InputFeed::TakeQueuedEvents();
    for (const engine::InputEvent& event : events) {
        m_writer->Event(event);
        // Taking the events emptied the queue, so without this the frame would run without input.
        engine::InputFeed::QueueEvent(event);
    }
}

void Recorder::AfterFrame(const engine::Engine& engine, double frameTime) {
    m_writer->EndFrame(frameTime, engine::HashWorld(engine));
}

double Replayer::BeforeFrame() {
    const RecordedFrame& frame = m_recording.frames[m_next];
    engine::InputFeed::TakeQueuedEvents();
    if (frame.screenWidth > 0) {
        engine::UiSystem::SetScreenSize(frame.screenWidth, frame.screenHeight);
        engine::ScreenDriver::SetSize(frame.screenWidth, frame.screenHeight);
    }
    for (const engine::InputEvent& event : frame.events) engine::InputFeed::QueueEvent(event);
    return frame.frameTime;
}

bool Replayer::AfterFrame(const engine::Engine& engine) {
    const RecordedFrame& frame = m_recording.frames[m_next++];
    if (engine::HashWorld(engine) == frame.digest) return true;
    // m_next has already moved on, so index 0 is reported as frame 1.
    m_difference = static_cast<long>(m_next);
    return false;
}

}  // namespace app
