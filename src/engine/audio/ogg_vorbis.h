#pragma once
// Decoding Ogg Vorbis sounds held in memory, through the reference decoder
// (libvorbisfile). The Ogg framing is checked first (page checksums, a stream that
// ends), so a cut or damaged file is refused rather than half decoded; a clip is at
// most kMaxOggClipSeconds long, so a small file cannot claim gigabytes.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/decoded_sound.h"
#include "engine/core/result.h"

namespace engine {

/// Longest sound a clip may hold, checked against the length the file claims before
/// any sample buffer is made, and again while decoding.
constexpr int kMaxOggClipSeconds = 600;

/// Mono or stereo Vorbis to 16-bit samples. Every fault is an error naming `file`.
Result<DecodedSound> DecodeOggVorbis(const std::vector<uint8_t>& bytes, const std::string& file);

}  // namespace engine
