#pragma once
// The backend that makes sound. Sources keep the playback model (what plays, for how
// long) and tell the current device to start, change and stop voices; the device
// only renders. NullAudioDevice renders nothing: headless runs and tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/voice_params.h"
#include "engine/core/engine_object.h"
#include "engine/math/types.h"

namespace engine {

class AudioClip;
class VoiceBudget;

class AudioListener;
class EngineService;

class AudioDevice {
public:
    virtual ~AudioDevice();
    /// Starts `clip` at `startTime` seconds into it. Returns a voice id, or 0 when no
    /// voice could be had (the source's model plays on regardless). The clip outlives
    /// the voice: sources stop their voices before releasing a clip.
    virtual uint32_t Play(const AudioClip& clip, const VoiceParams& params, float startTime) = 0;
    /// Unknown or already finished voices are ignored.
    virtual void Stop(uint32_t voice) = 0;
    virtual void Update(uint32_t voice, const VoiceParams& params) = 0;
    /// Pauses or resumes every voice.
    virtual void SetPaused(bool paused) = 0;
    virtual void SetListener(const Vec3& position, const Quat& rotation) = 0;
};

/// Plays nothing; counts what it is asked, so tests can see what reached a device.
class NullAudioDevice : public AudioDevice {
public:
    struct Counts {
        int plays = 0;
        int stops = 0;
        int updates = 0;
        int pauses = 0;
        int listenerMoves = 0;
        /// Voices started and not yet stopped.
        int live = 0;
    };

    uint32_t Play(const AudioClip& clip, const VoiceParams& params, float startTime) override;
    void Stop(uint32_t voice) override;
    void Update(uint32_t voice, const VoiceParams& params) override;
    void SetPaused(bool paused) override;
    void SetListener(const Vec3& position, const Quat& rotation) override;

    const Counts& GetCounts() const { return m_counts; }
    bool Paused() const { return m_paused; }

private:
    Counts m_counts;
    uint32_t m_nextVoice = 1;
    std::set<uint32_t> m_live;
    bool m_paused = false;
};

/// The current engine's device and its listeners (engine side; the game sees only
/// AudioSystem's pause). Each engine has its own audio service, with a NullAudioDevice
/// until another is installed.
class AudioDevices {
public:
    /// Replaces the device (nullptr: a NullAudioDevice). Voices of the old device are
    /// gone; the new one is told the current pause state.
    static void SetDevice(std::unique_ptr<AudioDevice> device);
    /// Opens a device: nullptr and a reason in `whyNot` when none can be had.
    using DeviceOpener = std::function<std::unique_ptr<AudioDevice>(std::string* whyNot)>;
    /// Makes the device `open` returns the current one. When it returns none, logs the
    /// one warning "Audio: no sound device (<reason>); the game runs silent" and keeps
    /// the current device: sources keep their whole playing state on it.
    static bool InstallDevice(const DeviceOpener& open);
    static AudioDevice& Device();
    /// The current device's voices, handed out by how much each sound matters.
    static VoiceBudget& Voices();
    /// Rises with each SetDevice, so a source never talks to a device about a voice
    /// that an earlier device gave it.
    static uint32_t DeviceGeneration();

    /// Active listeners in activation order, the heard one last.
    static std::vector<Ref<AudioListener>>& Listeners();
};

/// The engine's audio service: the device, the pause and the listeners.
std::unique_ptr<EngineService> MakeAudioService();

}  // namespace engine
