#pragma once
// What a sound file decodes to, before it becomes a clip.

#include <cstdint>
#include <vector>

namespace engine {

struct DecodedSound {
    int sampleRate = 0;
    int channels = 0;
    /// Interleaved 16-bit samples.
    std::vector<int16_t> samples;
};

}  // namespace engine
