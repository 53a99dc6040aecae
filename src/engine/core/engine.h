#pragma once
// The engine: owns the running scenes, the routine scheduler and the frame loop.
// One engine is current at a time (the program's, or a test stage's); behaviours
// reach it through the static services (Time, SceneManager, queries).

#include <array>
#include <filesystem>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_object.h"
#include "engine/core/engine_service.h"
#include "engine/core/result.h"
#include "engine/scene/component_list.h"

namespace engine {

class Behaviour;
class Component;
class Scene;
class SceneObject;
class Scheduler;
class SceneLoader;
class TemplateCache;
class PreferenceStore;

struct EngineSettings {
    /// Root of scene files, templates and other assets.
    std::filesystem::path assetDirectory = FPS_ASSET_DIR;
    float fixedStep = 0.02f;
    /// Fixed steps run at most this often per frame; a longer frame drops the rest.
    int maxFixedStepsPerFrame = 8;
    /// The preference store's file; empty for an in-memory store (tests).
    std::filesystem::path preferencesFile;
};

class Engine {
public:
    explicit Engine(EngineSettings settings = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    /// Runs the destruction steps of every object, then frees everything.
    ~Engine();

    static Engine& Current();
    static Engine* TryCurrent();

    const EngineSettings& Settings() const { return m_settings; }
    std::filesystem::path AssetPath(const std::string& relative) const;

    /// One frame: input, fixed steps, start steps, per-frame steps, routines and
    /// delayed calls, after-frame steps, rendering, destructions, scene load.
    void RunFrame(double unscaledDelta);
    bool InFrame() const { return m_inFrame; }

    Scene& LoadedScene() const { return *m_loaded; }
    Scene& PersistentScene() const { return *m_persistent; }
    Scheduler& Routines() const { return *m_scheduler; }
    SceneLoader& Loader() const { return *m_loader; }
    TemplateCache& Templates() const { return *m_templates; }
    PreferenceStore& Prefs() const { return *m_preferences; }
    /// The per-type lists of active, enabled components, in hierarchy order.
    ComponentLists& Lists() { return m_lists; }
    /// The behaviours whose per-frame steps run, in hierarchy order.
    TypedList<Behaviour>& FrameList() { return *m_frameList; }

    /// Replaces the loaded scene with `scene` at once (boot, tests): destruction steps
    /// for the old objects, then creation and activation steps for the new ones.
    /// Outside a frame only: inside one the frame's lists still point into the old
    /// scene, so it asserts in debug builds and otherwise logs an error and switches
    /// at the end of the frame.
    void ReplaceLoadedScene(std::unique_ptr<Scene> scene);

    /// The service in `slot`, or nullptr while that slot is empty.
    EngineService* Service(ServiceSlot slot) const { return m_services[static_cast<size_t>(slot)].get(); }
    template <typename T>
    T& ServiceAs(ServiceSlot slot) const {
        return static_cast<T&>(*Service(slot));
    }
    /// Fills an empty slot (a service of a layer above the engine); refused when taken.
    bool FillService(ServiceSlot slot, std::unique_ptr<EngineService> service);
    /// True from the start of the destructor: no service is made any more.
    bool Closing() const { return m_closing; }

    /// Services hook into the frame here (physics into the fixed step, the renderer
    /// after the after-frame steps, physics and navigation into scene changes).
    /// Handlers run in the order added.
    int AddFixedStepHandler(std::function<void(float)> handler);
    /// Runs every frame right after the per-frame steps (services such as tweens).
    int AddFrameHandler(std::function<void()> handler);
    int AddRenderHandler(std::function<void()> handler);
    int AddSceneReplacedHandler(std::function<void(Scene&)> handler);
    void RemoveHandler(int id);

    // Engine side.
    void QueueStart(Behaviour& behaviour);
    void QueueDestroy(SceneObject& object);
    void QueueDestroy(Component& component);

private:
    friend class SceneLoader;
    /// The switch itself; the loader makes it at the end of a frame.
    void SwitchLoadedScene(std::unique_ptr<Scene> scene);

    enum class HandlerKind { Fixed, Frame, Render, SceneReplaced };
    struct Handler {
        int id;
        HandlerKind kind;
        std::function<void(float)> fixed;
        std::function<void()> call;
        std::function<void(Scene&)> sceneReplaced;
        bool removed = false;
    };
    void RunHandlers(HandlerKind kind);
    /// In slot order, skipping empty slots.
    template <typename F>
    void ForEachService(F&& call) {
        for (const std::unique_ptr<EngineService>& service : m_services)
            if (service) call(*service);
    }
    int AddHandler(Handler handler);

    void RunFixedSteps();
    void RunStartSteps();
    void RunFrameSteps(bool afterFrame);
    void FlushDestructions();
    void DestroyScene(Scene& scene);

    EngineSettings m_settings;
    ComponentLists m_lists;  // before the scenes: their components leave on the way out
    TypedList<Behaviour>* m_frameList;
    std::unique_ptr<Scene> m_loaded;
    std::unique_ptr<Scene> m_persistent;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<SceneLoader> m_loader;
    std::unique_ptr<TemplateCache> m_templates;
    std::unique_ptr<PreferenceStore> m_preferences;
    // Made after the scenes' helpers and reset after the scenes (their components leave
    // the services on the way out).
    std::array<std::unique_ptr<EngineService>, static_cast<size_t>(ServiceSlot::Count)> m_services;
    std::deque<Handler> m_handlers;  // a deque: handlers added while others run stay put
    int m_nextHandlerId = 1;

    std::vector<Ref<Behaviour>> m_pendingStarts;
    std::vector<Ref<SceneObject>> m_pendingObjectDestroys;
    std::vector<Ref<Component>> m_pendingComponentDestroys;
    std::unique_ptr<Scene> m_deferredScene;  // replaced from inside a frame
    // Frames left until the new scene has built what it builds on its first frame (the
    // navigation mesh) and the memory that took goes back to the system; 0: nothing due.
    int m_framesUntilFreeMemory = 0;
    bool m_inFrame = false;
    bool m_closing = false;
    double m_fixedAccumulator = 0.0;
    Engine* m_previous = nullptr;
};

}  // namespace engine
