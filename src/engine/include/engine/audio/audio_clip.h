#pragma once
// A decoded sound: interleaved 16-bit samples at a sample rate. Clips are read from
// WAV or Ogg Vorbis files (once each, through AudioClipCache) or built from samples in code.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/result.h"

namespace engine {

/// Shared ownership lets a source keep a clip alive while a voice plays it.
class AudioClip : public std::enable_shared_from_this<AudioClip> {
public:
    std::string name;
    int sampleRate = 0;
    int channels = 0;
    /// Interleaved: frame i of channel c is samples[i * channels + c].
    std::vector<int16_t> samples;

    /// Whole frames (a trailing partial frame does not count).
    int64_t FrameCount() const;
    /// Seconds; 0 for a clip without a valid rate or channel count.
    float Length() const;

    /// Decodes a RIFF/WAVE file: PCM 8 or 16 bit, or 32-bit float, mono or stereo,
    /// converted to 16 bit. Every fault is an error naming the file.
    static Result<std::shared_ptr<AudioClip>> LoadWav(const std::filesystem::path& file);
    /// Decodes WAV data held in memory; `file` only names it in errors.
    static Result<std::shared_ptr<AudioClip>> DecodeWav(const std::vector<uint8_t>& bytes,
                                                        const std::string& file);
    /// Decodes an Ogg Vorbis file, mono or stereo, to 16 bit (libvorbisfile). The Ogg
    /// framing is checked first (page checksums, a stream that ends), so a cut or damaged
    /// file is refused rather than half decoded; a clip claiming or decoding to more than
    /// 10 minutes is refused. Every fault is an error naming the file.
    static Result<std::shared_ptr<AudioClip>> LoadOgg(const std::filesystem::path& file);
    static Result<std::shared_ptr<AudioClip>> DecodeOgg(const std::vector<uint8_t>& bytes,
                                                        const std::string& file);
    /// Picks the decoder by the file's extension, in any case: .wav or .ogg. Any other
    /// extension is refused with an error naming the file.
    static Result<std::shared_ptr<AudioClip>> Load(const std::filesystem::path& file);
    static std::shared_ptr<AudioClip> FromSamples(std::string clipName, int sampleRate, int channels,
                                                  std::vector<int16_t> samples);
};

/// Clip files (any format AudioClip::Load reads) decoded once per process, by resolved
/// path. A file changed on disk (other size or modification time) is decoded again;
/// failures are not kept.
class AudioClipCache {
public:
    static Result<std::shared_ptr<const AudioClip>> Load(const std::filesystem::path& file);
    static void Clear();
    static size_t Size();
};

}  // namespace engine
