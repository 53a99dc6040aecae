/*
 * Keeps the engine's shared list of active listeners in order and sends the pose of the newest one
 * to the audio device. Activation appends to the list and disabling removes from it, so the last
 * entry is the one heard. Its pose goes out on activation, after each frame, and again when
 * another listener's removal hands the role back.
 */
#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/engine_object.h"
#include "engine/core/log.h"
#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {

ENGINE_REGISTER(AudioListener, engine::Behaviour) {}

namespace {

/// Active listeners in activation order, the heard one last (kept by the engine's
/// audio service). Weak references: one freed without its disabling step reads empty.
std::vector<Ref<AudioListener>>& Active() { return AudioSystem::Listeners(); }

void DropGone() {
    std::erase_if(Active(), [](const Ref<AudioListener>& listener) { return !listener; });
}

}  // namespace

AudioListener* AudioListener::Current() {
    DropGone();
    return Active().empty() ? nullptr : Active().back().Get();
}

void AudioListener::OnActivate() {
    DropGone();
    auto& active = Active();
    // Removing itself first keeps one entry per listener, and the warning below cannot name this
    // listener as its own rival.
    std::erase_if(active, [this](const Ref<AudioListener>& listener) { return listener.Get() == this; });
    if (!active.empty())
        Log::Warning("AudioListener on '" + Owner().name + "': another listener is active (on '" +
                     active.back()->Owner().name + "'); only the newest one is heard");
    active.emplace_back(this);
    PushPose();
}

void AudioListener::OnAfterFrame() {
    // Listeners that are not heard stay quiet, or they would overwrite the heard one's pose.
    if (Current() == this) PushPose();
}

void AudioListener::OnDisable() {
    std::erase_if(Active(), [this](const Ref<AudioListener>& listener) { return listener.Get() == this; });
    // With A then B active, disabling B makes A heard at once, without waiting for A's next frame.
    if (AudioListener* previous = Current()) previous->PushPose();
}

void AudioListener::PushPose() const {
    const Transform& transform = GetTransform();
    AudioSystem::Device().SetListener(transform.Position(), transform.Rotation());
}

}  // namespace engine
