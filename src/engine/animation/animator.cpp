/*
 * Plays animation clips on the owner by state, cross-fading between them. States and transitions
 * are authored by name; Rebuild resolves them to indexes, and EnsureBuilt repeats that when a list
 * has changed size. Playback is a stack of layers whose last entry is the current state, with
 * older ones fading out beneath it. Each frame OnFrame takes at most one transition whose trigger
 * is set, then Advance moves the fade and the clip times and applies the blended pose. Triggers
 * stay set until a transition uses them or they are reset.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/crc32.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// Cross-fades begun during a cross-fade stack up; beyond this many the oldest is dropped.
constexpr size_t kMaxLayers = 4;

}  // namespace

ENGINE_REGISTER(Animator, engine::Behaviour) {
    r.Field("states", &Animator::states);
    r.Field("transitions", &Animator::transitions);
    r.Field("defaultState", &Animator::defaultState);
    r.Operation("SetTrigger", &Animator::SetTriggerByName);
    r.Operation("ResetTrigger", &Animator::ResetTriggerByName);
}

Animator::Animator() {
    m_triggers.reserve(8);
    m_layers.reserve(kMaxLayers);
}

// Copies only the authored fields. Layers, triggers and resolved tables belong to one running
// instance, so the copy builds its own.
Animator::Animator(const Animator& other)
    : Behaviour(other), states(other.states), transitions(other.transitions), defaultState(other.defaultState) {
    m_triggers.reserve(8);
    m_layers.reserve(kMaxLayers);
}

// The upper half of the CRC range turns negative: the CRC 0xCBF43926 becomes -873187034.
int32_t Animator::StringToHash(std::string_view name) { return static_cast<int32_t>(Crc32(name)); }

// The returned reference points into `states`, so adding another state may invalidate it.
AnimatorState& Animator::AddState(std::string name, AnimationClipRef clip, float speed, bool loop) {
    AnimatorState& added = states.emplace_back();
    added.name = std::move(name);
    added.clip = std::move(clip);
    added.speed = speed;
    added.loop = loop;
    return added;
}

void Animator::AddTransition(std::string from, std::string to, std::string trigger, float duration) {
    transitions.push_back({std::move(from), std::move(to), std::move(trigger), duration});
}

void Animator::AddAnyStateTransition(std::string to, std::string trigger, float duration) {
    AddTransition(kAnyState, std::move(to), std::move(trigger), duration);
}

// Faulty states are logged but kept, because layers, hashes and resolved transitions all refer to
// states by position. Faulty transitions are left out instead.
void Animator::Rebuild() {
    m_built = true;
    m_builtStates = states.size();
    m_builtTransitions = transitions.size();
    m_stateHashes.clear();
    for (size_t i = 0; i < states.size(); ++i) {
        const AnimatorState& state = states[i];
        m_stateHashes.push_back(StringToHash(state.name));
        const std::string where = Who() + ": states/" + std::to_string(i) + ": ";
        // FindState gives the first match, so with Idle, Run, Idle the third entry finds index 0
        // rather than 2 and is reported as a duplicate.
        if (state.name.empty() || state.name == kAnyState)
            Log::Error(where + "a state needs a name other than '' and 'Any'");
        else if (FindState(state.name) != static_cast<int>(i))
            Log::Error(where + "a second state named '" + state.name + "' is never entered");
    }
    m_transitions.clear();
    for (size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorTransition& transition = transitions[i];
        const std::string where = Who() + ": transitions/" + std::to_string(i) + ": ";
        CompiledTransition compiled;
        // -1 stands for any state here but is also FindState's answer for an unknown name, which
        // is why the check below looks at the name again.
        compiled.from = transition.from == kAnyState ? -1 : FindState(transition.from);
        compiled.to = FindState(transition.to);
        compiled.trigger = StringToHash(transition.trigger);
        compiled.duration = std::isfinite(transition.duration) ? std::max(transition.duration, 0.0f) : 0.0f;
        if (transition.from != kAnyState && compiled.from < 0)
            Log::Error(where + "no state named '" + transition.from + "' to leave; transition left out");
        else if (compiled.to < 0)
            Log::Error(where + "no state named '" + transition.to + "' to enter; transition left out");
        else
            m_transitions.push_back(compiled);
    }
    // Layers hold indexes into `states`, so those past the end of a shortened list must go before
    // anything looks them up.
    std::erase_if(m_layers, [this](const Layer& layer) { return layer.state >= static_cast<int>(states.size()); });
    // The default state is entered only when nothing plays. A state started with Play before
    // OnCreate therefore stays.
    if (!m_layers.empty() || !m_created || states.empty()) return;
    int entry = 0;
    if (!defaultState.empty()) {
        entry = FindState(defaultState);
        if (entry < 0) {
            Log::Error(Who() + ": no default state named '" + defaultState + "'; entering '" + states[0].name + "'");
            entry = 0;
        }
    }
    Enter(entry, 0.0f);
}

// Const queries come through here too, hence the cast: they may have to rebuild before they can
// answer.
void Animator::EnsureBuilt() const {
    if (!m_built || m_builtStates != states.size() || m_builtTransitions != transitions.size())
        const_cast<Animator*>(this)->Rebuild();
}

// Setting a trigger twice before it is used counts once.
void Animator::SetTrigger(int32_t id) {
    if (std::find(m_triggers.begin(), m_triggers.end(), id) == m_triggers.end()) m_triggers.push_back(id);
}

void Animator::SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }

void Animator::ResetTrigger(int32_t id) { std::erase(m_triggers, id); }

void Animator::ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }

bool Animator::IsTriggerSet(int32_t id) const {
    return std::find(m_triggers.begin(), m_triggers.end(), id) != m_triggers.end();
}

// Works without triggers and leaves those already set alone. An unknown name changes nothing that
// is playing.
bool Animator::Play(std::string_view state, float duration) {
    EnsureBuilt();
    const int index = FindState(state);
    if (index < 0) {
        Log::Warning(Who() + " has no state named '" + std::string(state) + "'");
        return false;
    }
    Enter(index, duration);
    return true;
}

bool Animator::IsInState(std::string_view name) const {
    EnsureBuilt();
    return !m_layers.empty() && states[static_cast<size_t>(m_layers.back().state)].name == name;
}

const std::string& Animator::CurrentStateName() const {
    // Static, so that the reference returned for "no state" outlives the call.
    static const std::string kNone;
    EnsureBuilt();
    return m_layers.empty() ? kNone : states[static_cast<size_t>(m_layers.back().state)].name;
}

int32_t Animator::CurrentStateHash() const {
    EnsureBuilt();
    return m_layers.empty() ? 0 : m_stateHashes[static_cast<size_t>(m_layers.back().state)];
}

float Animator::NormalizedTime() const {
    EnsureBuilt();
    if (m_layers.empty()) return 0.0f;
    const Layer& current = m_layers.back();
    const AnimationClip* clip = states[static_cast<size_t>(current.state)].clip.Get();
    if (!clip || !(clip->length > 0.0f)) return 0.0f;
    // Layer time is not wrapped, so this passes 1 on a looping state: 5 s into a 2 s clip gives
    // 2.5.
    return static_cast<float>(current.time / clip->length);
}

bool Animator::IsInTransition() const { return m_layers.size() > 1; }

void Animator::OnCreate() {
    // Must be set before Rebuild, which enters no state until it is.
    m_created = true;
    Rebuild();
}

void Animator::OnFrame() {
    EnsureBuilt();
    if (m_layers.empty()) return;
    // Comes before Advance so that a new state already counts in this frame's pose. It reads the
    // last layer, hence the check for none above.
    TakeTransition();
    Advance(Time::DeltaTime());
}

int Animator::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

void Animator::Enter(int state, float duration) {
    // A zero, negative, NaN or infinite duration cuts straight to the state, as does having
    // nothing to fade from.
    if (!(duration > 0.0f) || !std::isfinite(duration) || m_layers.empty()) {
        m_layers.clear();
        m_layers.push_back({state, 0.0, 1.0f, 0.0f});
        m_fadeDuration = 0.0f;
        return;
    }
    if (m_layers.size() >= kMaxLayers) m_layers.erase(m_layers.begin());
    // Freezes the current blend as the start of the new fade. If A and B are at 0.5 each when C
    // enters, halfway through they are at 0.25 each and C at 0.5.
    for (Layer& layer : m_layers) layer.fadeFrom = layer.weight;
    m_layers.push_back({state, 0.0, 0.0f, 0.0f});
    m_fadeElapsed = 0.0f;
    m_fadeDuration = duration;
}

bool Animator::TakeTransition() {
    if (m_triggers.empty()) return false;
    const int current = m_layers.back().state;
    // Transitions from any state win over those from the current one; within each group list order
    // decides. Only the trigger of the transition taken is used up.
    for (const bool fromAny : {true, false}) {
        for (const CompiledTransition& transition : m_transitions) {
            if (transition.from != (fromAny ? -1 : current) || !IsTriggerSet(transition.trigger)) continue;
            ResetTrigger(transition.trigger);
            Enter(transition.to, transition.duration);
            return true;
        }
    }
    return false;
}

void Animator::Advance(float deltaTime) {
    if (m_layers.size() > 1) {
        m_fadeElapsed += deltaTime;
        // The duration is above zero whenever there are two layers, since Enter stacks only for
        // such fades. At 0.2 s of a 0.5 s fade progress is 0.4, so a layer that started at 1 is at
        // 0.6.
        const float progress = std::min(m_fadeElapsed / m_fadeDuration, 1.0f);
        for (size_t i = 0; i + 1 < m_layers.size(); ++i) m_layers[i].weight = m_layers[i].fadeFrom * (1.0f - progress);
        m_layers.back().weight = progress;
    }
    m_pose.Begin();
    for (Layer& layer : m_layers) {
        const AnimatorState& state = states[static_cast<size_t>(layer.state)];
        layer.time += static_cast<double>(deltaTime) * state.speed;
        if (state.clip) m_pose.Add(state.clip.Shared(), ClipTimeOf(layer), layer.weight);
    }
    m_pose.Apply(Owner(), "Animator");
    // Faded-out layers were sampled at weight 0 above, which puts what only they
    // animated back to its rest value.
    if (m_layers.size() > 1 && m_layers.back().weight >= 1.0f) m_layers.erase(m_layers.begin(), m_layers.end() - 1);
}

float Animator::ClipTimeOf(const Layer& layer) const {
    const AnimationClip* clip = states[static_cast<size_t>(layer.state)].clip.Get();
    if (!clip) return 0.0f;
    // The state's loop flag decides whether the clip repeats; the clip's own wrap mode matters
    // only for choosing ping-pong over a plain loop.
    WrapMode mode = WrapMode::ClampForever;
    if (states[static_cast<size_t>(layer.state)].loop)
        mode = clip->wrapMode == WrapMode::PingPong ? WrapMode::PingPong : WrapMode::Loop;
    return WrapClipTime(layer.time, clip->length, mode);
}

std::string Animator::Who() const { return "Animator on '" + Owner().name + "'"; }

}  // namespace engine
