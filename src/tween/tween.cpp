#include "tween/tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/engine_service.h"
#include "engine/core/engine_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/rotation.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace tween {
namespace {

using engine::Ref;
using engine::SceneObject;

// A pass counts as over this close to its end: sums of float frame times land a hair
// short of round durations (30 frames of 1/60 s against 0.5 s).
constexpr double kEndTolerance = 1e-6;

enum class Kind : uint8_t { Vector, Color, Shake };

struct Entry {
    uint64_t id = 0;  // 0 once ended; ended entries are removed after the update pass
    Kind kind = Kind::Vector;
    Ref<SceneObject> owner;
    Ref<SceneObject> completionTarget;
    // Vector tweens use xyz.
    engine::Vec4 from{0.0f}, to{0.0f};
    double duration = 0.0;
    double elapsed = 0.0;
    EaseType ease = EaseType::easeOutExpo;
    LoopType loop = LoopType::none;
    bool backwards = false;     // a ping-pong pass running from `to` to `from`
    uint64_t firstFrame = 0;    // frame count from which it advances
    std::function<void(const engine::Vec3&)> onVector;
    std::function<void(const engine::Color&)> onColor;
    std::function<void()> onComplete;
    engine::Quat shakeOrigin = engine::kQuatIdentity;
};

struct Service {
    std::vector<Entry> entries;
    // Started during an update pass: appended after it, so the entries being stepped
    // (and the callbacks running) never move.
    std::vector<Entry> incoming;
    uint64_t nextId = 1;
    bool updating = false;
};

// Fills the engine's tween slot, so tweens move right after the per-frame steps (and
// after the UI input), whenever the first one starts.
class TweenService : public engine::EngineService {
public:
    void AfterFrameSteps() override { Tweens::Update(engine::Time::DeltaTime()); }
    Service state;
};

// The current engine's tweens. Outside any engine no tween can have an owner, and an
// empty stand-in answers.
Service& State() {
    if (auto* service = engine::CurrentService<TweenService>(engine::ServiceSlot::Tweens)) return service->state;
    static Service detached;
    return detached;
}

bool OwnerAlive(const Entry& entry) {
    const SceneObject* owner = entry.owner.Get();
    return owner && !owner->IsPendingDestroy();
}

bool IsLive(const Entry& entry) { return entry.id != 0 && OwnerAlive(entry); }

// Ends an entry without callbacks; a shake puts its object's rotation back.
void End(Entry& entry) {
    if (entry.id == 0) return;
    entry.id = 0;
    if (entry.kind == Kind::Shake)
        if (SceneObject* target = entry.owner.Get()) target->GetTransform().SetLocalRotation(entry.shakeOrigin);
}

Entry* Find(uint64_t id) {
    if (id == 0) return nullptr;
    Service& s = State();
    for (auto* list : {&s.entries, &s.incoming})
        for (Entry& entry : *list)
            if (entry.id == id) return &entry;
    return nullptr;
}

void Compact() {
    Service& s = State();
    if (s.updating) return;
    std::erase_if(s.entries, [](const Entry& entry) { return entry.id == 0; });
    for (Entry& entry : s.incoming)
        if (entry.id != 0) s.entries.push_back(std::move(entry));
    s.incoming.clear();
}

TweenHandle Add(Entry entry) {
    Service& s = State();
    entry.id = s.nextId++;
    // Started inside a frame (from a step, a routine or a tween callback): the frame's
    // time was spent before the tween existed.
    if (engine::Time::InFrame()) entry.firstFrame = engine::Time::FrameCount() + 1;
    const TweenHandle handle{entry.id};
    (s.updating ? s.incoming : s.entries).push_back(std::move(entry));
    return handle;
}

template <typename Request>
Entry FromRequest(const Request& request, Kind kind) {
    Entry entry;
    entry.kind = kind;
    entry.owner = request.owner;
    entry.completionTarget = request.completionTarget ? request.completionTarget : request.owner;
    // NaN counts as no duration: the tween ends at the next update rather than never.
    entry.duration = request.duration > 0.0f ? static_cast<double>(request.duration) : 0.0;
    entry.ease = request.ease.value_or(EaseType::easeOutExpo);
    entry.loop = request.loop;
    entry.onComplete = request.onComplete;
    return entry;
}

void Emit(Entry& entry, float fraction, bool passEnd) {
    const engine::Vec4& a = entry.backwards ? entry.to : entry.from;
    const engine::Vec4& b = entry.backwards ? entry.from : entry.to;
    const engine::Vec4 value = passEnd ? b : Lerp(a, b, fraction);
    if (entry.kind == Kind::Vector) {
        if (entry.onVector) entry.onVector(engine::Vec3(value));
    } else if (entry.onColor) {
        entry.onColor(value);
    }
}

void StepShake(Entry& entry, SceneObject& target, double deltaTime) {
    entry.elapsed += deltaTime;
    engine::Transform& transform = target.GetTransform();
    if (entry.elapsed >= entry.duration - kEndTolerance) {
        transform.SetLocalRotation(entry.shakeOrigin);
        entry.id = 0;
        return;
    }
    const float remaining = static_cast<float>(1.0 - entry.elapsed / entry.duration);
    const engine::Vec3 amount = entry.to;
    const engine::Vec3 offset{engine::Random::Range(-amount.x, amount.x), engine::Random::Range(-amount.y, amount.y),
                              engine::Random::Range(-amount.z, amount.z)};
    transform.SetLocalRotation(entry.shakeOrigin * engine::FromEuler(offset * remaining));
}

void Step(Entry& entry, double deltaTime) {
    if (entry.id == 0) return;
    if (!OwnerAlive(entry)) {
        entry.id = 0;  // died with its owner: no callbacks
        return;
    }
    SceneObject& owner = *entry.owner.Get();
    if (!owner.ActiveInHierarchy() || entry.firstFrame > engine::Time::FrameCount()) return;
    // Frozen time freezes tweens; a pass without duration still ends at once.
    if (deltaTime <= 0.0 && entry.duration > 0.0) return;
    if (entry.kind == Kind::Shake) {
        StepShake(entry, owner, deltaTime);
        return;
    }
    entry.elapsed += deltaTime;
    if (entry.elapsed < entry.duration - kEndTolerance) {
        Emit(entry, Ease(entry.ease, static_cast<float>(entry.elapsed / entry.duration)), false);
        return;
    }
    const uint64_t id = entry.id;
    Emit(entry, 1.0f, true);
    // The update callback may have ended the tween or destroyed its owner.
    if (entry.id != id || !OwnerAlive(entry)) {
        entry.id = 0;
        return;
    }
    switch (entry.loop) {
        case LoopType::loop:
        case LoopType::pingPong:
            if (entry.loop == LoopType::pingPong) entry.backwards = !entry.backwards;
            // The next pass keeps the overshoot, but never more than one pass per update.
            entry.elapsed = entry.duration > 0.0 ? std::fmod(entry.elapsed - entry.duration, entry.duration) : 0.0;
            break;
        default:
            entry.id = 0;  // ended before its completion call, which may start a successor
            break;
    }
    const SceneObject* target = entry.completionTarget.Get();
    if (entry.onComplete && target && !target->IsPendingDestroy()) entry.onComplete();
}

}  // namespace

void TweenHandle::Destroy() {
    if (Entry* entry = Find(id)) End(*entry);
    Compact();
}

bool TweenHandle::IsRunning() const {
    const Entry* entry = Find(id);
    return entry && IsLive(*entry);
}

TweenHandle Tweens::Start(const VectorTween& request) {
    if (!request.owner) {
        engine::Log::Warning("Tween refused: it names no owner object");
        return {};
    }
    Entry entry = FromRequest(request, Kind::Vector);
    entry.from = engine::Vec4(request.from, 0.0f);
    entry.to = engine::Vec4(request.to, 0.0f);
    entry.onVector = request.onUpdate;
    return Add(std::move(entry));
}

TweenHandle Tweens::Start(const ColorTween& request) {
    if (!request.owner) {
        engine::Log::Warning("Tween refused: it names no owner object");
        return {};
    }
    Entry entry = FromRequest(request, Kind::Color);
    entry.from = request.from;
    entry.to = request.to;
    entry.onColor = request.onUpdate;
    return Add(std::move(entry));
}

TweenHandle Tweens::ShakeRotation(SceneObject& target, const engine::Vec3& amount, float time) {
    const Ref<SceneObject> ref(target);
    for (auto* list : {&State().entries, &State().incoming})
        for (Entry& entry : *list)
            if (entry.kind == Kind::Shake && entry.id != 0 && entry.owner == ref) End(entry);
    Entry entry;
    entry.kind = Kind::Shake;
    entry.owner = ref;
    entry.duration = time > 0.0f ? static_cast<double>(time) : 0.0;
    entry.to = engine::Vec4(glm::abs(amount), 0.0f);
    entry.shakeOrigin = target.GetTransform().LocalRotation();
    return Add(std::move(entry));
}

int Tweens::RunningCount() {
    const Service& s = State();
    const auto live = [](const std::vector<Entry>& list) { return std::count_if(list.begin(), list.end(), IsLive); };
    return static_cast<int>(live(s.entries) + live(s.incoming));
}

void Tweens::DestroyAll() {
    for (auto* list : {&State().entries, &State().incoming})
        for (Entry& entry : *list) End(entry);
    Compact();
}

void Tweens::Update(float deltaTime) {
    Service& s = State();
    if (s.updating) return;
    s.updating = true;
    const double delta = deltaTime > 0.0f ? static_cast<double>(deltaTime) : 0.0;
    // By index: callbacks may end entries (marked only) or start new ones (queued).
    for (size_t i = 0; i < s.entries.size(); ++i) Step(s.entries[i], delta);
    s.updating = false;
    Compact();
}

}  // namespace tween
