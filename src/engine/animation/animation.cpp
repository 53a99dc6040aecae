/*
 * Plays named clips on a scene object and blends them while they overlap. OnFrame advances the
 * playing clips, updates a running cross-fade and hands their wrapped times and weights to the
 * pose, which writes the blended transforms under the owner. The methods share one list of clip
 * states, filled from the scene fields and by AddClip. Play, CrossFade and the setters change
 * times, weights and flags there; the object itself moves at the next OnFrame.
 */
#include "engine/animation/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"

namespace engine {

ENGINE_REGISTER(Animation, engine::Behaviour) {
    r.Field("clips", &Animation::clips);
    r.Field("clip", &Animation::clip);
    r.Field("playAutomatically", &Animation::playAutomatically);
    r.Operation("Play", &Animation::Play);
    r.Operation("Stop", &Animation::Stop);
    r.Operation("Rewind", &Animation::Rewind);
}

// The pose and the running fade are left out of the copy, because the pose's channels are bound to
// transforms of the original's object.
Animation::Animation(const Animation& other)
    : Behaviour(other), clips(other.clips), clip(other.clip), playAutomatically(other.playAutomatically) {
    // Clips added in code travel with the copy, stopped.
    for (const ClipState& state : other.m_states) {
        ClipState copied;
        copied.name = state.name;
        copied.clip = state.clip;
        copied.speed = state.speed;
        m_states.push_back(std::move(copied));
    }
}

// May reallocate m_states, so a ClipState pointer obtained earlier must not be used after this
// call.
void Animation::AddClip(AnimationClipRef added, std::string name) {
    if (!added) {
        Log::Warning("Animation on '" + Owner().name + "': AddClip was given no clip");
        return;
    }
    ClipState state;
    state.name = name.empty() ? added->name : std::move(name);
    state.clip = added.Shared();
    m_states.push_back(std::move(state));
}

bool Animation::HasClip(std::string_view name) const { return Find(name) != nullptr; }

int Animation::ClipCount() const {
    const_cast<Animation*>(this)->SyncClips();
    return static_cast<int>(m_states.size());
}

void Animation::Play() {
    SyncClips();
    const AnimationClip* wanted = DefaultClip();
    for (const ClipState& state : m_states)
        if (state.clip.get() == wanted) {
            // The sync at the top has already run, so the one inside Play(name) adds nothing and
            // this view into state.name stays valid.
            Play(state.name);
            return;
        }
    Log::Warning("Animation on '" + Owner().name + "' has no clip to play");
}

bool Animation::Play(std::string_view name) {
    ClipState* target = FindOrWarn(name);
    if (!target) return false;
    for (ClipState& state : m_states)
        if (&state != target) {
            state.playing = false;
            state.fadedOut = false;
            state.weight = 0.0f;
        }
    // A clip that is already playing keeps its time, so calling Play again and again does not
    // restart it.
    if (!target->playing) target->time = 0.0;
    target->playing = true;
    target->weight = 1.0f;
    m_fadeTarget = -1;
    return true;
}

bool Animation::CrossFade(std::string_view name, float fadeLength) {
    // The negated comparison also catches NaN. UpdateFade divides by the length, so an unusable
    // one becomes an immediate Play.
    if (!(fadeLength > 0.0f) || !std::isfinite(fadeLength)) return Play(name);
    ClipState* target = FindOrWarn(name);
    if (!target) return false;
    // A clip that is still playing, perhaps fading out, goes on from its current time and weight,
    // so it does not jump.
    if (!target->playing) {
        target->time = 0.0;
        target->weight = 0.0f;
        target->playing = true;
    }
    // The fade starts from the weights of this moment, so a fade begun in the middle of another
    // continues smoothly from there.
    for (ClipState& state : m_states) state.fadeFrom = state.playing ? state.weight : 0.0f;
    // Kept as an index because m_states may grow during the fade, which would leave a pointer
    // dangling.
    m_fadeTarget = static_cast<int>(target - m_states.data());
    m_fadeLength = fadeLength;
    m_fadeElapsed = 0.0f;
    return true;
}

// The transforms keep their last pose, as clips that are not playing are not sampled. Times stay
// too, until Play or CrossFade sets a stopped clip back to 0.
void Animation::Stop() {
    for (ClipState& state : m_states) {
        state.playing = false;
        state.weight = 0.0f;
    }
    m_fadeTarget = -1;
}

bool Animation::Stop(std::string_view name) {
    ClipState* state = FindOrWarn(name);
    if (!state) return false;
    state->playing = false;
    state->weight = 0.0f;
    return true;
}

void Animation::Rewind() {
    for (ClipState& state : m_states) state.time = 0.0;
}

bool Animation::Rewind(std::string_view name) {
    ClipState* state = FindOrWarn(name);
    if (!state) return false;
    state->time = 0.0;
    return true;
}

bool Animation::SetSpeed(std::string_view name, float speed) {
    ClipState* state = FindOrWarn(name);
    if (!state) return false;
    // A non-finite speed would make the clip's time non-finite for good, so it becomes 0, which
    // holds the clip still. A negative speed plays backwards.
    state->speed = std::isfinite(speed) ? speed : 0.0f;
    return true;
}

float Animation::Speed(std::string_view name) const {
    const ClipState* state = Find(name);
    return state ? state->speed : 0.0f;
}

bool Animation::SetClipTime(std::string_view name, float seconds) {
    ClipState* state = FindOrWarn(name);
    if (!state) return false;
    state->time = std::isfinite(seconds) ? seconds : 0.0;
    return true;
}

float Animation::ClipTime(std::string_view name) const {
    const ClipState* state = Find(name);
    return state ? static_cast<float>(state->time) : 0.0f;
}

float Animation::Weight(std::string_view name) const {
    const ClipState* state = Find(name);
    return state && state->playing ? state->weight : 0.0f;
}

bool Animation::IsPlaying() const {
    return std::any_of(m_states.begin(), m_states.end(), [](const ClipState& state) { return state.playing; });
}

bool Animation::IsPlaying(std::string_view name) const {
    const ClipState* state = Find(name);
    return state && state->playing;
}

void Animation::OnActivate() {
    SyncClips();
    // A clip already started by code is left alone, and the DefaultClip test keeps an object
    // without clips from logging Play's warning.
    if (playAutomatically && !IsPlaying() && DefaultClip()) Play();
}

void Animation::OnFrame() {
    SyncClips();
    const float deltaTime = Time::DeltaTime();
    // Runs before the loop so the samples use this frame's weights, and a fadedOut set here is
    // handled in the same frame.
    UpdateFade(deltaTime);
    m_pose.Begin();
    for (ClipState& state : m_states) {
        if (!state.playing) continue;
        state.time += static_cast<double>(deltaTime) * state.speed;
        const AnimationClip& played = *state.clip;
        // Taken before the stop below sets the state's weight to 0, so the final pose still counts
        // in full.
        const float weight = state.weight;
        // With length 1, a time of 1.05 ends the clip and WrapTime clamps it to 1, the last pose.
        // Playing backwards ends below 0, at the first pose.
        if (played.wrapMode == WrapMode::Once && (state.time >= played.length || state.time < 0.0)) {
            // The last pose is applied, then the clip stops.
            state.playing = false;
            state.weight = 0.0f;
        }
        m_pose.Add(state.clip, played.WrapTime(state.time), weight);
        // The clip has just been added with weight 0. That last sample lets the pose put channels
        // it alone was driving back to their rest values.
        if (state.fadedOut) {
            state.playing = false;
            state.fadedOut = false;
        }
    }
    m_pose.Apply(Owner(), "Animation");
}

// At 0.1 s of a 0.4 s fade progress is 0.25: a target starting at 0 has weight 0.25, and a clip
// that started at 1 has 0.75.
void Animation::UpdateFade(float deltaTime) {
    if (m_fadeTarget < 0) return;
    m_fadeElapsed += deltaTime;
    const float progress = std::min(m_fadeElapsed / m_fadeLength, 1.0f);
    for (size_t i = 0; i < m_states.size(); ++i) {
        ClipState& state = m_states[i];
        if (!state.playing) continue;
        if (static_cast<int>(i) == m_fadeTarget) {
            state.weight = state.fadeFrom + (1.0f - state.fadeFrom) * progress;
        } else {
            state.weight = state.fadeFrom * (1.0f - progress);
            state.fadedOut = progress >= 1.0f;
        }
    }
    if (progress >= 1.0f) m_fadeTarget = -1;
}

// Appends a state for each clip in the fields that has none yet, matched by clip pointer rather
// than name. States are not removed when a clip leaves the fields.
void Animation::SyncClips() {
    auto known = [this](const AnimationClipRef& ref) {
        return std::any_of(m_states.begin(), m_states.end(),
                           [&](const ClipState& state) { return state.clip == ref.Shared(); });
    };
    auto add = [this](const AnimationClipRef& ref) {
        ClipState state;
        state.name = ref->name;
        state.clip = ref.Shared();
        m_states.push_back(std::move(state));
    };
    for (const AnimationClipRef& listed : clips)
        if (listed && !known(listed)) add(listed);
    if (clip && !known(clip)) add(clip);
}

// The first state with the name wins. The pointer is good until m_states next grows.
Animation::ClipState* Animation::Find(std::string_view name) {
    SyncClips();
    for (ClipState& state : m_states)
        if (state.name == name) return &state;
    return nullptr;
}

const Animation::ClipState* Animation::Find(std::string_view name) const {
    return const_cast<Animation*>(this)->Find(name);
}

Animation::ClipState* Animation::FindOrWarn(std::string_view name) {
    ClipState* state = Find(name);
    if (!state) Log::Warning("Animation on '" + Owner().name + "' has no clip named '" + std::string(name) + "'");
    return state;
}

// The last fallback serves objects whose clips were all added in code.
const AnimationClip* Animation::DefaultClip() const {
    if (clip) return clip.Get();
    for (const AnimationClipRef& listed : clips)
        if (listed) return listed.Get();
    return m_states.empty() ? nullptr : m_states.front().clip.get();
}

}  // namespace engine
