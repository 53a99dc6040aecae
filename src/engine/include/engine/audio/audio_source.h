#pragma once
// A behaviour that plays clips from its object. It keeps the playback model (is the
// clip playing, how far in) on scaled game time, and drives the current audio device
// from it: the device renders, the model decides what plays.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip_ref.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/voice_params.h"
#include "engine/scene/behaviour.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    AudioSource() = default;
    /// Copies the settings; the copy plays nothing.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    AudioClipRef clip;
    float volume = 1.0f;
    /// Playback speed; 2 plays twice as fast (and an octave higher). Negative counts as its size.
    float pitch = 1.0f;
    bool loop = false;
    /// Plays `clip` in the creation step (when the source is enabled then).
    bool playOnCreate = false;
    float spatialBlend = 0.0f;
    /// Silences the source; playback still advances.
    bool mute = false;
    /// The part of the mix it is heard through (AudioSystem): music or effects.
    AudioChannel channel = AudioChannel::Effects;
    /// When every voice is busy, a sound of higher priority keeps its voice over one of
    /// lower priority however loud; among equals the one heard least gives way. Music
    /// always keeps its voice over effects.
    int priority = 128;

    /// Plays `clip` from its beginning, restarting it when already playing. Without a
    /// clip, or on an inactive source, nothing plays and a warning is logged.
    void Play();
    /// Stops the clip and every one-shot voice.
    void Stop();
    /// Plays `oneShot` once over whatever this source plays; it ends after its length.
    void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1.0f);

    bool IsPlaying() const { return m_playing; }
    /// The volume its clip is heard at now: volume, mute and the mix applied.
    float HeardVolume() const { return CurrentParams(1.0f, loop).volume; }
    /// Seconds into the playing clip (0 when stopped).
    float PlaybackTime() const { return m_time; }
    int OneShotCount() const { return static_cast<int>(m_oneShots.size()); }

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Voice {
        uint32_t id = 0;
        uint32_t generation = 0;
    };
    struct OneShot {
        Voice voice;
        float remaining;  // seconds of the clip left to play
        float volumeScale;
        uint64_t startFrame;
        std::shared_ptr<const AudioClip> keepAlive;  // empty when the caller owns the clip
    };

    bool CanPlay() const;
    VoiceParams CurrentParams(float volumeScale, bool looping) const;
    /// Seconds of clip played per second of game time.
    float Rate() const;
    void PushParams();
    void StopClipVoice();
    void StopAll();
    static void StopVoice(Voice& voice);
    Voice StartVoice(const AudioClip& played, const VoiceParams& params) const;

    bool m_playing = false;
    float m_time = 0.0f;
    uint64_t m_playFrame = 0;
    std::shared_ptr<const AudioClip> m_playingClip;  // kept alive while its voice plays
    Voice m_voice;
    VoiceParams m_sent;  // what the device was last told about the clip voice
    std::vector<OneShot> m_oneShots;
};

}  // namespace engine
