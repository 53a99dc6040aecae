#pragma once
// Services the engine owns and calls at fixed points of its frame. The engine makes
// physics, navigation, UI input and audio with itself; a layer above it (tweens, the
// kit's input, the ad networks) fills its own slot the first time it is used, so what
// it keeps lives and dies with the engine that runs it, never across engines.

#include <memory>

namespace engine {

class Scene;

/// The engine's services, in the order their hooks run within each phase of a frame.
enum class ServiceSlot : int { Physics, Navigation, UiInput, Tweens, Audio, KitInput, Ads, Count };

class EngineService {
public:
    virtual ~EngineService() = default;
    /// Each frame right after input is sampled, before the fixed steps (work finished
    /// between frames is delivered here, such as ad loads).
    virtual void FrameStart() {}
    /// Each fixed step, with its length in seconds.
    virtual void FixedStep(float /*step*/) {}
    /// Each frame right after the per-frame steps.
    virtual void AfterFrameSteps() {}
    /// A scene replaced the loaded one: its active flags are known, its creation steps
    /// have not run yet.
    virtual void SceneReplaced(Scene& /*scene*/) {}
    /// The creation steps of the scene that replaced the loaded one have all run (what
    /// they made, moved or stood on the ground is in place); its start steps have not.
    virtual void SceneCreated(Scene& /*scene*/) {}
    /// At the very end of each frame, after destructions and scene loads, before the
    /// preference store commits.
    virtual void FrameEnd() {}
};

/// The current engine's service in `slot`, made with `make` when the slot is empty.
/// nullptr while no engine runs, and while the engine is being destroyed (a service
/// that goes is never made again by what its own destruction calls).
EngineService* CurrentService(ServiceSlot slot, std::unique_ptr<EngineService> (*make)());

/// The same, for the layer that owns `slot` and keeps a `T` there.
template <typename T>
T* CurrentService(ServiceSlot slot) {
    return static_cast<T*>(CurrentService(slot, [] { return std::unique_ptr<EngineService>(std::make_unique<T>()); }));
}

}  // namespace engine
