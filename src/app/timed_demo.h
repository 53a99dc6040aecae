#pragma once
// The timed demo: the main camera flies the scene's path (assets/demos/<scene>.json)
// while the game runs on a fixed clock from the path's seed, so every run simulates,
// and draws, the same frames.

#include <filesystem>
#include <memory>
#include <string>

#include "app/camera_path.h"
#include "platform/engine.h"

namespace app {

class TimedDemo {
public:
    /// Reads `<assetDirectory>/demos/<scene>.json`; fails with the file's fault, or says
    /// the scene has no path.
    static engine::Result<std::unique_ptr<TimedDemo>> Load(const std::filesystem::path& assetDirectory,
                                                           const std::string& scene, double frameTime);
    ~TimedDemo();
    TimedDemo(const TimedDemo&) = delete;
    TimedDemo& operator=(const TimedDemo&) = delete;

    /// Frames the flight lasts at the frame time given to Load, both ends included.
    long FrameCount() const;
    uint64_t Seed() const { return m_path.Seed(); }
    /// From now on, every frame's render phase first puts the main camera where the path is
    /// at that frame (frame n at n × frame time): attach before the renderer so the camera
    /// is placed before it draws. Detach before the engine goes away.
    void Attach(engine::Engine& engine);
    void Detach();

private:
    TimedDemo(CameraPath path, double frameTime) : m_path(std::move(path)), m_frameTime(frameTime) {}
    void PoseMainCamera();

    CameraPath m_path;
    double m_frameTime;
    long m_frame = 0;
    engine::Engine* m_engine = nullptr;
    int m_handler = 0;
};

}  // namespace app
