#pragma once
// A decoded sound: interleaved 16-bit samples at a sample rate. Clips are read from
// WAV or Ogg Vorbis files (once each, through AudioClipCache) or built from samples in code.
// A clip read from a file knows its length, rate and channels from the start but decodes
// its samples only when first read (a sound loaded and never played costs no samples),
// and drops them again once the audio device holds them in its own buffer.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/releasable_buffer.h"
#include "engine/core/result.h"

namespace engine {

/// Shared ownership lets a source keep a clip alive while a voice plays it.
class AudioClip : public std::enable_shared_from_this<AudioClip> {
public:
    AudioClip() = default;
    /// A copy holds the samples while the original does, and reads the same file.
    AudioClip(const AudioClip& other) = default;
    AudioClip& operator=(const AudioClip&) = delete;

    std::string name;
    int sampleRate = 0;
    int channels = 0;

    /// Interleaved: frame i of channel c is Samples()[i * channels + c]. Samples not
    /// held are decoded from the file (silence, with a warning, when the file no longer
    /// holds this sound). The reference holds until ReleaseSamples is next called.
    const std::vector<int16_t>& Samples() const { return m_samples.Get(); }
    /// How many samples the clip holds, known before they are decoded.
    size_t SampleCount() const { return m_samples.Count(); }
    /// Drops the samples of a clip read from a file (the device has its copy); a clip
    /// made from samples keeps them, having nowhere to read them again from.
    void ReleaseSamples() const { m_samples.Release(); }
    /// False while the samples are not decoded (a clip read by Load, until it is read).
    bool HoldsSamples() const { return m_samples.Holds(); }

    /// Whole frames (a trailing partial frame does not count).
    int64_t FrameCount() const;
    /// Seconds; 0 for a clip without a valid rate or channel count.
    float Length() const;

    /// Decodes a RIFF/WAVE file: PCM 8 or 16 bit, or 32-bit float, mono or stereo,
    /// converted to 16 bit. Every fault is an error naming the file. The clip keeps its
    /// samples (Load makes one that decodes them when read).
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
    /// A clip of a .wav or .ogg file (the extension in any case; any other is refused),
    /// its samples decoded when first read. The file is checked whole now, so a missing
    /// or damaged one is an error naming it here rather than silence at the first play:
    /// a WAV file's chunks are walked, an Ogg file is decoded once and its samples dropped.
    static Result<std::shared_ptr<AudioClip>> Load(const std::filesystem::path& file);
    static std::shared_ptr<AudioClip> FromSamples(std::string clipName, int sampleRate, int channels,
                                                  std::vector<int16_t> samples);

private:
    ReleasableBuffer<int16_t> m_samples;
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
