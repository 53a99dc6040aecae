#pragma once
// A decoded sound: interleaved 16-bit samples at a sample rate. Clips are read from
// WAV or Ogg Vorbis files (once each, through AudioClipCache) or built from samples in code.
// Once the audio device holds a clip's samples in its own buffer, a clip read from a file
// drops them: they are decoded from the file again when next asked for.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/result.h"

namespace engine {

/// Shared ownership lets a source keep a clip alive while a voice plays it.
class AudioClip : public std::enable_shared_from_this<AudioClip> {
public:
    AudioClip() = default;
    /// A copy holds the samples (decoded again if the original dropped them).
    AudioClip(const AudioClip& other);
    AudioClip& operator=(const AudioClip&) = delete;

    std::string name;
    int sampleRate = 0;
    int channels = 0;

    /// Interleaved: frame i of channel c is Samples()[i * channels + c]. Samples dropped
    /// are decoded from the file again (silence, with a warning, when the file no longer
    /// holds this sound). The reference holds until ReleaseSamples is next called.
    const std::vector<int16_t>& Samples() const;
    /// How many samples the clip holds, known while they are dropped.
    size_t SampleCount() const { return m_sampleCount; }
    /// Drops the samples of a clip read from a file (the device has its copy); a clip
    /// made from samples keeps them, having nowhere to read them again from.
    void ReleaseSamples() const;
    /// False while the samples are dropped.
    bool HoldsSamples() const;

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

private:
    mutable std::mutex m_samplesMutex;  // Samples and ReleaseSamples may come from two threads
    mutable std::vector<int16_t> m_samples;
    mutable bool m_released = false;
    size_t m_sampleCount = 0;
    std::filesystem::path m_file;  // where the samples came from; empty when made from samples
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
