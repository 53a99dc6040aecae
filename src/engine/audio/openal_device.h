#pragma once
// The audio device that makes sound, on OpenAL: one AL buffer per clip (cached), a
// pool of AL sources as voices, and the listener.
//
// Coordinates: the engine's are left-handed with +Z forward, OpenAL's right-handed with
// -Z forward; z is negated for the listener and every source alike, so right stays right.
// Placement by spatialBlend: 0 plays at the listener (2-D), 1 at the world position; in
// between the source sits on the line from the listener to its world position, at
// `spatialBlend` of the way. That approximation only scales distance and direction
// stays; it is not a cross-fade of a 2-D and a 3-D rendering.
// OpenAL places mono clips only: a stereo clip always plays 2-D (a warning names it once
// when it is asked to play placed). Distance attenuation is OpenAL's default: inverse
// distance, full volume within 1 m. Volumes above 1 are heard as 1.

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"

namespace engine {

class OpenAlDevice : public AudioDevice {
public:
    /// Voices held at once. When all are busy, a new sound takes over the oldest
    /// non-looping voice; when every voice loops, the new sound is refused (one warning).
    static constexpr int kMaxVoices = 32;

    enum class VoiceState {
        Unknown,  // never given, stopped, or its AL source went to a later sound
        Waiting,  // started while the device is paused: plays on resume
        Playing,
        Paused,
        Stopped,  // played to its end
    };

    /// Opens the default output device. Returns nullptr, and the reason in `whyNot`
    /// when given, if no device or context can be had.
    static std::unique_ptr<OpenAlDevice> Open(std::string* whyNot);
    /// A device without output that mixes only when Render is called, to stereo float
    /// at `sampleRate`: tests measure what it mixes and step its time exactly.
    static std::unique_ptr<OpenAlDevice> OpenOffline(int sampleRate, std::string* whyNot);
    ~OpenAlDevice() override;
    OpenAlDevice(const OpenAlDevice&) = delete;
    OpenAlDevice& operator=(const OpenAlDevice&) = delete;

    uint32_t Play(const AudioClip& clip, const VoiceParams& params, float startTime) override;
    void Stop(uint32_t voice) override;
    void Update(uint32_t voice, const VoiceParams& params) override;
    /// Pauses the voices that are playing; resuming plays those again (and the ones
    /// started while paused), not voices that had ended.
    void SetPaused(bool paused) override;
    void SetListener(const Vec3& position, const Quat& rotation) override;

    /// The AL source's real state, read from OpenAL.
    VoiceState GetVoiceState(uint32_t voice) const;
    bool IsVoicePlaying(uint32_t voice) const { return GetVoiceState(voice) == VoiceState::Playing; }
    /// AL sources of the pool that OpenAL reports playing, whatever voice they serve.
    int PlayingVoiceCount() const;
    /// AL buffers held: cached clips, clips waiting for their voices to end, and
    /// buffers of clips that have no shared owner (one per voice).
    int BufferCount() const;
    /// The output device's name as OpenAL reports it.
    std::string Name() const;
    /// Effect sends each voice carries, as OpenAL reports them (none are asked for).
    int EffectSendCount() const;
    /// Offline devices only: mixes the next `frames` frames into `out` (two floats per
    /// frame, left then right). False on a device that plays out.
    bool Render(int frames, std::vector<float>& out);

private:
    struct Impl;
    explicit OpenAlDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

/// Opens the default OpenAL device and makes it the current device (through
/// AudioDevices::InstallDevice). When none opens, logs one warning and leaves the
/// current device: the game runs silent with every source's state still kept.
bool InstallOpenAlDevice();

/// The default OpenAL device opened on a thread of its own from construction, so a
/// window can open meanwhile instead of after it. Install() waits for it and then does
/// what InstallOpenAlDevice does; a device never installed is closed with this.
class OpenAlDeviceOpening {
public:
    OpenAlDeviceOpening();
    ~OpenAlDeviceOpening();
    OpenAlDeviceOpening(const OpenAlDeviceOpening&) = delete;
    OpenAlDeviceOpening& operator=(const OpenAlDeviceOpening&) = delete;
    bool Install();

private:
    struct Opened {
        std::unique_ptr<OpenAlDevice> device;
        std::string whyNot;
    };
    std::future<Opened> m_opened;
};

}  // namespace engine
