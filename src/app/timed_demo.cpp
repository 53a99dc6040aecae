/*
 * Flies the main camera along a path read from the scene's JSON file under "demos". Attach()
 * registers a render handler that poses the camera, stepping by a fixed frame time, so the path
 * does not depend on drawing speed.
 */
#include "app/timed_demo.h"

#include <cmath>

#include "engine/core/engine.h"

namespace app {

engine::Result<std::unique_ptr<TimedDemo>> TimedDemo::Load(const std::filesystem::path& assetDirectory,
                                                           const std::string& scene, double frameTime) {
    const std::filesystem::path file = assetDirectory / "demos" / (scene + ".json");
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return engine::Error{"the scene '" + scene + "' has no camera path (" + file.string() + ")"};
    auto path = ReadCameraPath(file);
    if (!path) return engine::Error{path.ErrorText()};
    return std::unique_ptr<TimedDemo>(new TimedDemo(std::move(path.Value()), frameTime));
}

TimedDemo::~TimedDemo() { Detach(); }

// The extra one is the frame at time 0: a path of 2 s at 0.5 s a frame gives 5 frames.
long TimedDemo::FrameCount() const { return static_cast<long>(std::floor(m_path.Duration() / m_frameTime)) + 1; }

void TimedDemo::Attach(engine::Engine& engine) {
    Detach();
    m_engine = &engine;
    // The handler captures `this`, so the destructor has to detach it.
    m_handler = engine.AddRenderHandler([this] { PoseMainCamera(); });
}

void TimedDemo::Detach() {
    // The pointer is used only while that engine is still the current one.
    if (m_engine && engine::Engine::TryCurrent() == m_engine) m_engine->RemoveHandler(m_handler);
    m_engine = nullptr;
    m_handler = 0;
}

void TimedDemo::PoseMainCamera() {
    // The frame count advances even when there is no main camera.
    const CameraPose pose = m_path.At(static_cast<double>(m_frame++) * m_frameTime);
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) return;
    // The player's controller puts its camera back every frame; the demo has the last word.
    engine::Transform& transform = camera->GetTransform();
    transform.SetPosition(pose.position);
    transform.SetRotation(pose.rotation);
}

}  // namespace app
