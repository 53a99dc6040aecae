#pragma once
// The listener's global pause and the mix, as the game sees it. Every source belongs
// to a channel (effects or music); what it is heard at is its own volume times its
// channel's volume times the master volume, and nothing while its channel is muted.
// A change reaches sources that are playing in their next per-frame step. The mix
// belongs to the engine: a new engine starts at full volume, nothing muted.

#include <cstdint>

namespace engine {

enum class AudioChannel : int32_t { Effects = 0, Music = 1 };

class AudioSystem {
public:
    /// While paused, no source advances and the device is paused.
    static void SetPaused(bool paused);
    static bool IsPaused();

    /// 0 (silent) to 1 (as the sources set it); other values are clamped, NaN is 1.
    static void SetMasterVolume(float volume);
    static float MasterVolume();
    static void SetChannelVolume(AudioChannel channel, float volume);
    static float ChannelVolume(AudioChannel channel);
    /// A muted channel is silent whatever its volume.
    static void SetChannelMuted(AudioChannel channel, bool muted);
    static bool ChannelMuted(AudioChannel channel);
    /// What the mix multiplies a source's volume by on `channel` (0 when muted).
    static float Gain(AudioChannel channel);
};

}  // namespace engine
