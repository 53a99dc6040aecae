#pragma once
// The voices a device may play at once, handed out by how much each sound matters.
// Sources start, change and stop their voices through the budget, which passes the
// calls on to the device. While all voices are busy, a new sound takes the voice of
// the least important one playing: music before effects, then the higher priority,
// then the louder as heard at the listener (volume, and distance for placed sounds),
// the oldest of equals going first; a new sound that would itself be the least
// important is dropped. Running out is logged once, then summed up at most every
// kReportInterval seconds, never per sound. No allocation: the voices are a fixed table.

#include <array>
#include <cstdint>

#include "engine/audio/audio_system.h"
#include "engine/audio/voice_params.h"
#include "engine/math/types.h"

namespace engine {

class AudioClip;
class AudioDevice;

/// How much a sound matters when voices run out, apart from how loud it is heard.
struct VoiceRank {
    AudioChannel channel = AudioChannel::Effects;
    /// Higher keeps its voice; AudioSource::priority.
    int priority = 0;
};

class VoiceBudget {
public:
    /// The OpenAL device's own pool is as large, so it never has to cut a voice itself.
    static constexpr int kVoices = 32;
    static constexpr double kReportInterval = 30.0;

    /// Starts `clip` on `device` when a voice is free or one matters less; returns the
    /// device's voice id, or 0 when the sound is dropped (or the device had none).
    /// `listener` is where the sound is heard from; `now` is real seconds, for the log.
    uint32_t Play(AudioDevice& device, const AudioClip& clip, const VoiceParams& params, VoiceRank rank,
                  const Vec3& listener, double now);
    void Update(AudioDevice& device, uint32_t voice, const VoiceParams& params);
    void Stop(AudioDevice& device, uint32_t voice);
    /// Forgets every voice (the device was replaced: its voices are gone).
    void Clear();

    int Busy() const { return m_busy; }
    /// Sounds that took another's voice, and sounds dropped, since the start.
    int64_t Cut() const { return m_cut; }
    int64_t Dropped() const { return m_dropped; }

private:
    struct Slot {
        uint32_t voice = 0;  // 0: free
        uint64_t serial = 0;
        VoiceParams params;
        VoiceRank rank;
    };

    Slot* Find(uint32_t voice);
    Slot* FreeSlot();
    /// The busy slot that matters least, the oldest of equals.
    Slot* LeastImportant(const Vec3& listener);
    /// True when a sound ranked `a` heard at `aLevel` matters less than one ranked `b` at `bLevel`.
    static bool Less(const VoiceRank& a, float aLevel, const VoiceRank& b, float bLevel);
    void Report(double now);

    std::array<Slot, kVoices> m_slots{};
    int m_busy = 0;
    uint64_t m_nextSerial = 1;
    int64_t m_cut = 0;
    int64_t m_dropped = 0;
    // The log: the first running out at once, then a summary of what happened since.
    bool m_reported = false;
    double m_lastReport = 0.0;
    int64_t m_cutSinceReport = 0;
    int64_t m_droppedSinceReport = 0;
};

/// How loud a voice with `params` is heard at `listener`: its volume, lowered by
/// distance the way the device does for a placed sound (inverse distance beyond 1 m,
/// over the share of the way `spatialBlend` places it).
float HeardLevel(const VoiceParams& params, const Vec3& listener);

}  // namespace engine
