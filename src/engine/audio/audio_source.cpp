/*
 * Plays one main clip and any number of overlapping one-shots, and keeps its own clock for them.
 * Play and PlayOneShot start voices through the voice budget. OnFrame then sends changed
 * parameters, advances the clock and stops what has run out, so a sound ends on time even if it
 * never got a voice. Each voice is stored with the device generation it came from, and a voice of
 * an earlier generation is dropped without a call to the device.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/voice_budget.h"
#include "engine/scene/transform.h"

namespace engine {

// The variable exists only so that its initialiser runs the registration; nothing reads it.
[[maybe_unused]] static const bool kAudioChannelEnum =
    RegisterEnum<AudioChannel>({{"Effects", AudioChannel::Effects}, {"Music", AudioChannel::Music}});

ENGINE_REGISTER(AudioSource, engine::Behaviour) {
    r.Field("clip", &AudioSource::clip);
    r.Field("volume", &AudioSource::volume);
    r.Field("pitch", &AudioSource::pitch);
    r.Field("loop", &AudioSource::loop);
    r.Field("playOnCreate", &AudioSource::playOnCreate);
    r.Field("spatialBlend", &AudioSource::spatialBlend);
    r.Field("mute", &AudioSource::mute);
    r.Field("channel", &AudioSource::channel);
    r.Field("priority", &AudioSource::priority);
    r.Operation("Play", &AudioSource::Play);
    r.Operation("Stop", &AudioSource::Stop);
}

// Copies the settings only. The playing state stays behind: with a copied voice id, destroying the
// copy would stop the original's sound.
AudioSource::AudioSource(const AudioSource& other)
    : Behaviour(other),
      clip(other.clip),
      volume(other.volume),
      pitch(other.pitch),
      loop(other.loop),
      playOnCreate(other.playOnCreate),
      spatialBlend(other.spatialBlend),
      mute(other.mute),
      channel(other.channel),
      priority(other.priority) {}

AudioSource::~AudioSource() { StopAll(); }

void AudioSource::Play() {
    // The old sound stops before the checks, so a refused Play leaves the clip silent too.
    // One-shots carry on.
    StopClipVoice();
    m_playing = false;
    m_time = 0.0f;
    if (!CanPlay()) {
        Log::Warning("AudioSource on '" + Owner().name + "' cannot play while inactive");
        return;
    }
    if (!clip) {
        Log::Warning("AudioSource on '" + Owner().name + "' has no clip to play");
        return;
    }
    // OnFrame wraps a looping clip's time by its length, so a length of zero must not get past
    // here.
    if (clip->Length() <= 0.0f) {
        Log::Warning("AudioSource on '" + Owner().name + "': clip '" + clip->name + "' holds no sound");
        return;
    }
    // Held separately from `clip`, so the sound stays alive while its voice plays and OnFrame can
    // notice that `clip` was reassigned.
    m_playingClip = clip.Shared();
    m_playing = true;
    m_playFrame = Time::FrameCount();
    // Remembers what the voice starts with, so PushParams sends nothing until a value differs.
    m_sent = CurrentParams(1.0f, loop);
    m_voice = StartVoice(*m_playingClip, m_sent);
}

void AudioSource::Stop() {
    StopAll();
    m_playing = false;
    m_time = 0.0f;
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
    if (!CanPlay()) {
        Log::Warning("AudioSource on '" + Owner().name + "' cannot play while inactive");
        return;
    }
    if (oneShot.Length() <= 0.0f) return;  // nothing to hear, and no voice to end
    OneShot shot;
    shot.volumeScale = std::max(volumeScale, 0.0f);
    shot.remaining = oneShot.Length();
    shot.startFrame = Time::FrameCount();
    // Empty when no shared_ptr owns the clip; the caller must then keep it alive until the shot
    // ends.
    shot.keepAlive = oneShot.weak_from_this().lock();
    shot.voice = StartVoice(oneShot, CurrentParams(shot.volumeScale, false));
    m_oneShots.push_back(std::move(shot));
}

void AudioSource::OnCreate() {
    if (playOnCreate && Enabled()) Play();
}

void AudioSource::OnFrame() {
    // Assigning another clip while one plays stops it: the device is playing the old one.
    if (m_playing && clip.Shared() != m_playingClip) {
        StopClipVoice();
        m_playing = false;
        m_time = 0.0f;
    }
    // Runs before the pause check, so volume or position changes still go out while the clock
    // stands still.
    PushParams();
    if (AudioSystem::IsPaused()) return;

    // A frame of 0.02 s at pitch -1.5 advances the model by 0.03 s. At pitch 0 the sounds never
    // run out.
    const float advance = Time::DeltaTime() * Rate();
    const uint64_t frame = Time::FrameCount();
    // A voice started in this frame's steps has not played through this frame's time.
    if (m_playing && m_playFrame != frame) {
        m_time += advance;
        const float length = m_playingClip->Length();
        if (m_time >= length) {
            if (loop) {
                // Keeps the overshoot: with a 2 s clip, 2.05 s wraps to 0.05 s, and a frame longer
                // than several rounds still lands inside the clip.
                m_time = std::fmod(m_time, length);
            } else {
                StopClipVoice();
                m_playing = false;
                m_time = 0.0f;
            }
        }
    }
    for (OneShot& shot : m_oneShots)
        if (shot.startFrame != frame) shot.remaining -= advance;
    std::erase_if(m_oneShots, [](OneShot& shot) {
        if (shot.remaining > 0.0f) return false;
        StopVoice(shot.voice);
        return true;
    });
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

bool AudioSource::CanPlay() const {
    // Not IsActiveAndEnabled: the creation step runs before the activation step. A
    // detached object (a template) gets no per-frame steps, so nothing would ever end
    // its voices.
    const SceneObject& object = Owner();
    return Enabled() && !IsPendingDestroy() && !object.IsPendingDestroy() && object.GetScene() &&
           object.ActiveInHierarchy();
}

// The volume is the product of three factors: volume 0.5, scale 0.5 and channel gain 0.8 give 0.2.
// Muting sends a volume of zero instead of stopping the voice, so unmuting continues at the right
// place.
VoiceParams AudioSource::CurrentParams(float volumeScale, bool looping) const {
    VoiceParams params;
    params.volume =
        mute || !std::isfinite(volume) ? 0.0f : std::max(volume, 0.0f) * volumeScale * AudioSystem::Gain(channel);
    params.pitch = pitch;
    params.loop = looping;
    params.spatialBlend = std::isfinite(spatialBlend) ? std::clamp(spatialBlend, 0.0f, 1.0f) : 0.0f;
    params.position = GetTransform().Position();
    return params;
}

// Must agree with how the device treats pitch: OpenAlDevice also plays at its absolute value, and
// at 0 when it is not finite.
float AudioSource::Rate() const { return std::isfinite(pitch) ? std::fabs(pitch) : 0.0f; }

void AudioSource::PushParams() {
    if (!m_playing && m_oneShots.empty()) return;
    const VoiceParams now = CurrentParams(1.0f, loop);
    // This one comparison also covers the one-shots: they share every value that can change, and
    // their own scale is fixed at the start.
    if (now == m_sent) return;
    m_sent = now;
    AudioDevice& device = AudioDevices::Device();
    VoiceBudget& voices = AudioDevices::Voices();
    const uint32_t generation = AudioDevices::DeviceGeneration();
    // A new device may hand out the same ids again, so an id is used only with the generation that
    // issued it.
    if (m_voice.id != 0 && m_voice.generation == generation) voices.Update(device, m_voice.id, now);
    for (const OneShot& shot : m_oneShots)
        if (shot.voice.id != 0 && shot.voice.generation == generation)
            voices.Update(device, shot.voice.id, CurrentParams(shot.volumeScale, false));
}

void AudioSource::StopClipVoice() {
    // The voice must end before the clip is released, as the device requires the clip to outlive
    // it.
    StopVoice(m_voice);
    m_playingClip.reset();
}

void AudioSource::StopAll() {
    StopClipVoice();
    for (OneShot& shot : m_oneShots) StopVoice(shot.voice);
    m_oneShots.clear();
}

void AudioSource::StopVoice(Voice& voice) {
    if (voice.id != 0 && voice.generation == AudioDevices::DeviceGeneration())
        AudioDevices::Voices().Stop(AudioDevices::Device(), voice.id);
    // Cleared even when no stop was sent, so stopping the same voice twice does nothing.
    voice = {};
}

AudioSource::Voice AudioSource::StartVoice(const AudioClip& played, const VoiceParams& params) const {
    const uint32_t generation = AudioDevices::DeviceGeneration();
    // Heard from the listener that is heard (the last active one); the origin without one.
    const std::vector<Ref<AudioListener>>& listeners = AudioDevices::Listeners();
    // The last reference can be empty if its listener was freed; the origin is used then too.
    const AudioListener* listener = listeners.empty() ? nullptr : listeners.back().Get();
    const Vec3 heardFrom = listener ? listener->GetTransform().Position() : Vec3{0.0f};
    const uint32_t id = AudioDevices::Voices().Play(AudioDevices::Device(), played, params, {channel, priority}, heardFrom,
                                                    Time::RealtimeSinceStartup());
    return {id, generation};
}

}  // namespace engine
