#pragma once
// How a voice is heard: what a source asks of the audio device for each clip it plays.

#include "engine/math/types.h"

namespace engine {

struct VoiceParams {
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    /// 0: heard the same everywhere; 1: placed at `position` relative to the listener.
    float spatialBlend = 0.0f;
    Vec3 position{0.0f};

    bool operator==(const VoiceParams&) const = default;
};

}  // namespace engine
