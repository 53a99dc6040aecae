#include "engine/core/engine.h"

#include <cassert>
#include <unordered_set>

#include "engine/audio/audio_device.h"
#include "engine/core/free_memory.h"
#include "engine/core/input.h"
#include "engine/core/input_feed.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/time_driver.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/preferences.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/lifecycle.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scheduler.h"
#include "engine/scene/template.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

Engine* g_current = nullptr;

// Destructions made by destruction steps are flushed in further rounds, up to this.
constexpr int kMaxDestroyRounds = 16;

}  // namespace

Engine::Engine(EngineSettings settings)
    : m_settings(std::move(settings)),
      m_frameList(&m_lists.Of<Behaviour>()),
      m_loaded(std::make_unique<Scene>("Untitled")),
      m_persistent(std::make_unique<Scene>("KeptAcrossLoads")),
      m_scheduler(std::make_unique<Scheduler>()),
      m_loader(std::make_unique<SceneLoader>(*this)),
      m_templates(std::make_unique<TemplateCache>(m_settings.assetDirectory)),
      m_preferences(m_settings.preferencesFile.empty() ? PreferenceStore::InMemory()
                                                       : PreferenceStore::Open(m_settings.preferencesFile)),
      m_previous(g_current) {
    g_current = this;
    m_persistent->SetRank(1);
    Preferences::Use(m_preferences.get());
    TimeDriver::Reset();
    Time::SetFixedDeltaTime(m_settings.fixedStep);
    InputFeed::Reset();
    if (Status status = m_loader->ReadBuildList(); !status) Log::Warning(status.ErrorText());
    // Made here, in slot order, so the frame order never depends on which is used first.
    m_services[static_cast<size_t>(ServiceSlot::Physics)] = MakePhysicsService();
    m_services[static_cast<size_t>(ServiceSlot::Navigation)] = MakeNavigationService(*this);
    m_services[static_cast<size_t>(ServiceSlot::UiInput)] = MakeUiService(m_settings.assetDirectory);
    m_services[static_cast<size_t>(ServiceSlot::Audio)] = MakeAudioService();
}

Engine::~Engine() {
    m_closing = true;
    DestroyScene(*m_loaded);
    DestroyScene(*m_persistent);
    FlushDestructions();
    m_scheduler->Clear();
    m_loaded.reset();
    m_persistent.reset();
    m_templates.reset();
    for (size_t i = m_services.size(); i-- > 0;) m_services[i].reset();
    m_handlers.clear();
    // What the last frame and the destruction steps wrote is kept at quit.
    m_preferences->Commit();
    Preferences::Use(m_previous ? m_previous->m_preferences.get() : nullptr);
    m_preferences.reset();
    g_current = m_previous;
}

Engine& Engine::Current() {
    assert(g_current && "no engine is running");
    return *g_current;
}

Engine* Engine::TryCurrent() { return g_current; }

std::filesystem::path Engine::AssetPath(const std::string& relative) const {
    return m_settings.assetDirectory / relative;
}

bool Time::InFrame() {
    const Engine* current = Engine::TryCurrent();
    return current && current->InFrame();
}

void Engine::RunFrame(double unscaledDelta) {
    std::erase_if(m_handlers, [](const Handler& handler) { return handler.removed; });
    m_inFrame = true;
    TimeDriver::BeginFrame(unscaledDelta);
    InputFeed::BeginFrame();
    ForEachService([](EngineService& service) { service.FrameStart(); });
    RunFixedSteps();
    RunStartSteps();
    RunFrameSteps(false);
    ForEachService([](EngineService& service) { service.AfterFrameSteps(); });
    RunHandlers(HandlerKind::Frame);
    m_scheduler->RunDue();
    RunFrameSteps(true);
    RunHandlers(HandlerKind::Render);
    FlushDestructions();
    m_loader->EndOfFrame();
    if (m_deferredScene) SwitchLoadedScene(std::move(m_deferredScene));
    FlushDestructions();
    ForEachService([](EngineService& service) { service.FrameEnd(); });
    m_preferences->Commit();
    if (m_framesUntilFreeMemory > 0 && --m_framesUntilFreeMemory == 0) ReturnFreeMemory();
    m_inFrame = false;
}

void Engine::RunFixedSteps() {
    const float step = Time::FixedDeltaTime();
    m_fixedAccumulator += Time::DeltaTime();
    int steps = 0;
    while (m_fixedAccumulator + 1e-7 >= step && steps < m_settings.maxFixedStepsPerFrame) {
        m_fixedAccumulator -= step;
        ++steps;
        TimeDriver::SetInFixedStep(true);
        ForEachService([step](EngineService& service) { service.FixedStep(step); });
        for (size_t i = 0; i < m_handlers.size(); ++i)
            if (m_handlers[i].kind == HandlerKind::Fixed && !m_handlers[i].removed) m_handlers[i].fixed(step);
        TimeDriver::SetInFixedStep(false);
    }
    // A frame too long to catch up with drops the rest rather than spiralling.
    if (steps == m_settings.maxFixedStepsPerFrame && m_fixedAccumulator > step) m_fixedAccumulator = 0.0;
}

void Engine::RunStartSteps() {
    while (!m_pendingStarts.empty()) {
        std::vector<Ref<Behaviour>> batch = std::move(m_pendingStarts);
        m_pendingStarts.clear();
        for (const Ref<Behaviour>& ref : batch) {
            Behaviour* behaviour = ref.Get();
            if (!behaviour) continue;
            behaviour->m_startQueued = false;
            if (behaviour->m_started || behaviour->IsPendingDestroy() || !behaviour->IsActiveAndEnabled()) continue;
            behaviour->m_started = true;
            behaviour->OnStart();
        }
    }
}

void Engine::RunFrameSteps(bool afterFrame) {
    // Objects are freed only after the steps; a behaviour that leaves during the walk
    // leaves a hole, one that joins waits for the end of the walk. Listed means active
    // and enabled, so only the behaviour itself is read here, not its object.
    m_frameList->ForEach([afterFrame](Behaviour& behaviour) {
        if (!behaviour.m_started || behaviour.IsPendingDestroy()) return;
        if (afterFrame) behaviour.OnAfterFrame();
        else behaviour.OnFrame();
    });
}

void Engine::QueueStart(Behaviour& behaviour) { m_pendingStarts.emplace_back(behaviour); }

void Engine::QueueDestroy(SceneObject& object) { m_pendingObjectDestroys.emplace_back(object); }

void Engine::QueueDestroy(Component& component) {
    component.m_pendingDestroy = true;
    m_pendingComponentDestroys.emplace_back(component);
}

void Engine::FlushDestructions() {
    for (int round = 0; round < kMaxDestroyRounds; ++round) {
        if (m_pendingObjectDestroys.empty() && m_pendingComponentDestroys.empty()) return;
        std::vector<Ref<Component>> components = std::move(m_pendingComponentDestroys);
        std::vector<Ref<SceneObject>> objects = std::move(m_pendingObjectDestroys);
        m_pendingComponentDestroys.clear();
        m_pendingObjectDestroys.clear();
        // Every destruction step of the batch runs before anything of it is freed, so a
        // step may still read another object destroyed in the same frame.
        for (const Ref<Component>& ref : components)
            if (Component* component = ref.Get()) Lifecycle::RunDestructionSteps(*component);
        for (const Ref<SceneObject>& ref : objects)
            if (SceneObject* object = ref.Get()) Lifecycle::RunDestructionSteps(*object);
        for (const Ref<Component>& ref : components)
            if (Component* component = ref.Get()) component->Owner().DetachComponent(*component);
        for (const Ref<SceneObject>& ref : objects) {
            SceneObject* object = ref.Get();
            if (!object) continue;  // freed with an ancestor of the same batch
            if (SceneObject* parent = object->Parent()) parent->DetachChild(*object);
            else if (Scene* scene = object->GetScene()) scene->DetachRoot(*object);
        }
    }
    Log::Warning("Destruction steps kept destroying objects; the rest waits for the next frame");
}

void Engine::DestroyScene(Scene& scene) {
    // Destruction steps may create objects in the scene that is going; they get their
    // destruction steps too, in further rounds.
    std::unordered_set<const SceneObject*> done;
    for (int round = 0; round < kMaxDestroyRounds; ++round) {
        bool ranSteps = false;
        for (int i = 0; i < scene.RootCount(); ++i) {
            SceneObject& root = scene.Root(i);
            if (!done.insert(&root).second) continue;
            root.MarkPendingDestroyRecursive();
            Lifecycle::RunDestructionSteps(root);
            ranSteps = true;
        }
        if (!ranSteps) return;
    }
    Log::Warning("Destruction steps of scene '" + scene.Name() + "' kept creating objects");
}

void Engine::ReplaceLoadedScene(std::unique_ptr<Scene> scene) {
    if (m_inFrame) {
        assert(!"ReplaceLoadedScene called inside a frame");
        Log::Error("ReplaceLoadedScene called inside a frame; the scene switches at the end of the frame");
        m_deferredScene = std::move(scene);
        return;
    }
    SwitchLoadedScene(std::move(scene));
}

void Engine::SwitchLoadedScene(std::unique_ptr<Scene> scene) {
    DestroyScene(*m_loaded);
    std::unique_ptr<Scene> old = std::exchange(m_loaded, std::move(scene));
    old.reset();
    // The new scene's file is read: the templates it only placed are copied into it, and
    // freed now their memory serves what the scene builds next (physics, navigation).
    m_templates->DropUnheld();
    // A snapshot: creation steps may move roots (kept across loads) or add new ones.
    std::vector<Ref<SceneObject>> roots;
    for (int i = 0; i < m_loaded->RootCount(); ++i) {
        m_loaded->Root(i).RecomputeActiveInHierarchy();
        roots.emplace_back(m_loaded->Root(i));
    }
    ForEachService([this](EngineService& service) { service.SceneReplaced(*m_loaded); });
    for (size_t i = 0; i < m_handlers.size(); ++i)
        if (m_handlers[i].kind == HandlerKind::SceneReplaced && !m_handlers[i].removed)
            m_handlers[i].sceneReplaced(*m_loaded);
    for (const Ref<SceneObject>& root : roots)
        if (SceneObject* object = root.Get()) Lifecycle::ReconcileTree(*object);
    ForEachService([this](EngineService& service) { service.SceneCreated(*m_loaded); });
    // The end of the frame the scene switched in, then the end of its first own frame.
    m_framesUntilFreeMemory = 2;
}

bool Engine::FillService(ServiceSlot slot, std::unique_ptr<EngineService> service) {
    std::unique_ptr<EngineService>& held = m_services[static_cast<size_t>(slot)];
    if (held) return false;
    held = std::move(service);
    return true;
}

EngineService* CurrentService(ServiceSlot slot, std::unique_ptr<EngineService> (*make)()) {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    if (EngineService* held = engine->Service(slot)) return held;
    if (engine->Closing()) return nullptr;
    engine->FillService(slot, make());
    return engine->Service(slot);
}

int Engine::AddHandler(Handler handler) {
    handler.id = m_nextHandlerId++;
    m_handlers.push_back(std::move(handler));
    return m_handlers.back().id;
}

int Engine::AddFixedStepHandler(std::function<void(float)> handler) {
    return AddHandler({0, HandlerKind::Fixed, std::move(handler), nullptr, nullptr});
}

int Engine::AddFrameHandler(std::function<void()> handler) {
    return AddHandler({0, HandlerKind::Frame, nullptr, std::move(handler), nullptr});
}

int Engine::AddRenderHandler(std::function<void()> handler) {
    return AddHandler({0, HandlerKind::Render, nullptr, std::move(handler), nullptr});
}

int Engine::AddSceneReplacedHandler(std::function<void(Scene&)> handler) {
    return AddHandler({0, HandlerKind::SceneReplaced, nullptr, nullptr, std::move(handler)});
}

void Engine::RunHandlers(HandlerKind kind) {
    // By index: a handler may add another (the deque keeps the running one in place).
    for (size_t i = 0; i < m_handlers.size(); ++i)
        if (m_handlers[i].kind == kind && !m_handlers[i].removed) m_handlers[i].call();
}

void Engine::RemoveHandler(int id) {
    // Marked only: the handler may be running now; swept at the start of a frame.
    for (Handler& handler : m_handlers)
        if (handler.id == id) handler.removed = true;
}

}  // namespace engine
