/*
 * Turns WAV and Ogg Vorbis files into clips of interleaved 16-bit samples. WAV is handled here in
 * two steps, ReadWavLayout checking the chunks and ConvertWavSamples converting the data, while
 * Ogg goes to DecodeOggVorbis. The Decode and Load calls named after a format build a clip that
 * holds its samples. AudioClip::Load picks the format by extension and keeps only the rate,
 * channels and sample count, plus a source that decodes the file again. AudioClipCache shares the
 * clips made that way.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/audio/decoded_sound.h"
#include "engine/audio/ogg_vorbis.h"
#include "engine/core/file_bytes.h"
#include "engine/core/file_cache.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Larger files are refused before reading: no sound of this game comes near it, and
// a corrupt size must not make us allocate gigabytes.
constexpr uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;
constexpr uint32_t kMinSampleRate = 1000;
constexpr uint32_t kMaxSampleRate = 384000;

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Little-endian whatever the host: 44 AC 00 00 reads as 44100. Each byte is widened before
// shifting so that the top one cannot run into the sign bit of an int.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

/// A chunk id as text, with unprintable bytes shown as '?'.
std::string ChunkName(const uint8_t* p) {
    std::string text(4, '?');
    for (int i = 0; i < 4; ++i)
        if (p[i] >= 0x20 && p[i] < 0x7F) text[static_cast<size_t>(i)] = static_cast<char>(p[i]);
    return text;
}

// `tag` ends up as the real sample format, also for extensible files, so later code need only tell
// PCM from float.
struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
};

/// Reads the fmt chunk; returns "" or what is wrong with it.
std::string ReadFormat(const uint8_t* chunk, uint32_t size, Format& out) {
    // The fields below reach up to byte 16. The caller has already made sure that `size` bytes are
    // there.
    if (size < 16) return "fmt chunk is " + std::to_string(size) + " bytes, needs at least 16";
    out.tag = U16(chunk);
    out.channels = U16(chunk + 2);
    out.sampleRate = U32(chunk + 4);
    out.blockAlign = U16(chunk + 12);
    out.bits = U16(chunk + 14);
    if (out.tag == kFormatExtensible) {
        // The real format code is the first two bytes of the sub-format GUID.
        if (size < 40 || U16(chunk + 16) < 22) return "extensible fmt chunk is too short";
        out.tag = U16(chunk + 24);
    }
    if (out.tag != kFormatPcm && out.tag != kFormatFloat)
        return "unsupported sample format " + std::to_string(out.tag) + " (only PCM and 32-bit float)";
    if (out.channels == 0) return "zero channels";
    if (out.channels > 2) return std::to_string(out.channels) + " channels (only mono and stereo)";
    if (out.sampleRate == 0) return "sample rate is zero";
    if (out.sampleRate < kMinSampleRate || out.sampleRate > kMaxSampleRate)
        return "sample rate " + std::to_string(out.sampleRate) + " Hz is out of range";
    if (out.tag == kFormatPcm && out.bits != 8 && out.bits != 16)
        return "unsupported " + std::to_string(out.bits) + "-bit PCM (only 8 and 16 bit)";
    if (out.tag == kFormatFloat && out.bits != 32)
        return "unsupported " + std::to_string(out.bits) + "-bit float (only 32 bit)";
    // 16-bit stereo gives 2 * 16 / 8 = 4 bytes. The checks above leave 1 or 2 channels of 8, 16 or
    // 32 bits, so an accepted format has neither a zero block size nor zero bytes per sample, and
    // both are divided by later.
    const int expectedAlign = out.channels * out.bits / 8;
    if (out.blockAlign != expectedAlign)
        return "block size " + std::to_string(out.blockAlign) + " does not match " + std::to_string(out.channels) +
               " channel(s) of " + std::to_string(out.bits) + " bits";
    return {};
}

int16_t FromFloat(float value) {
    // Has to come first, since clamping lets NaN through and it has no integer value to round to.
    if (!(value == value)) return 0;  // NaN
    value = std::clamp(value, -1.0f, 1.0f);
    // Scaling by 32767 keeps 1.0 within 16 bits; -1.0 becomes -32767, so both sides are symmetric.
    return static_cast<int16_t>(std::lrint(value * 32767.0f));
}

/// Where a WAV file's samples are and how they are stored, its chunks checked.
struct WavLayout {
    Format format;
    size_t samplesAt = 0;
    uint32_t samplesSize = 0;

    // Counts the samples of all channels: 8 bytes of 16-bit stereo are 4 samples, or 2 frames.
    // Call it only on a layout that has passed ReadWavLayout, as a default one has 0 bits.
    size_t SampleCount() const { return samplesSize / (format.bits / 8u); }
};

// Walks the chunks without touching the samples. Chunks may come in any order and unknown ones are
// skipped, but there must be exactly one fmt and one data chunk.
Result<WavLayout> ReadWavLayout(const std::vector<uint8_t>& bytes, const std::string& file) {
    auto fail = [&file](const std::string& what) { return Error{file + ": " + what}; };
    const size_t fileSize = bytes.size();
    const uint8_t* data = bytes.data();
    if (fileSize < 12) return fail("too short for a WAV header (" + std::to_string(fileSize) + " bytes)");
    if (std::memcmp(data, "RIFF", 4) != 0) return fail("not a RIFF file");
    if (std::memcmp(data + 8, "WAVE", 4) != 0) return fail("RIFF file is not of type WAVE");
    // The size field leaves out the first 8 bytes, so 36 means a 44-byte file. The sum is 64-bit
    // because 8 more than the largest field value would wrap in 32.
    const uint64_t riffEnd = 8ull + U32(data + 4);
    if (riffEnd > fileSize)
        return fail("truncated: the header says " + std::to_string(riffEnd) + " bytes, the file has " +
                    std::to_string(fileSize));
    const size_t end = static_cast<size_t>(riffEnd);  // bytes after the RIFF chunk are ignored

    WavLayout layout;
    bool haveFormat = false;
    bool haveSamples = false;
    size_t pos = 12;
    // A RIFF size too small for any chunk skips the loop and ends in the "no fmt chunk" error.
    while (pos < end) {
        if (end - pos < 8) return fail("truncated chunk header at byte " + std::to_string(pos));
        const std::string id = ChunkName(data + pos);
        const uint32_t size = U32(data + pos + 4);
        const size_t bodyAt = pos + 8;
        // Compared with what is left rather than added to the position, so a huge size cannot
        // overflow. The check above keeps bodyAt from passing `end`.
        if (size > end - bodyAt)
            return fail("'" + id + "' chunk at byte " + std::to_string(pos) + " says " + std::to_string(size) +
                        " bytes, only " + std::to_string(end - bodyAt) + " remain");
        // Compares the raw bytes, as `id` may have had some replaced by '?' and is meant for
        // messages.
        if (std::memcmp(data + pos, "fmt ", 4) == 0) {
            if (haveFormat) return fail("more than one fmt chunk");
            if (std::string problem = ReadFormat(data + bodyAt, size, layout.format); !problem.empty())
                return fail(problem);
            haveFormat = true;
        } else if (std::memcmp(data + pos, "data", 4) == 0) {
            if (haveSamples) return fail("more than one data chunk");
            layout.samplesAt = bodyAt;
            layout.samplesSize = size;
            haveSamples = true;
        }
        // Chunks are padded to even sizes; the last one may lack its pad byte.
        pos = bodyAt + size;
        // A 5-byte body at byte 20 ends at 25, and the next chunk starts at 26.
        if ((size & 1u) && pos < end) ++pos;
    }
    if (!haveFormat) return fail("no fmt chunk");
    if (!haveSamples) return fail("no data chunk");
    // Waits until after the loop because the data chunk may come before the fmt chunk that gives
    // the block size.
    if (layout.samplesSize % layout.format.blockAlign != 0)
        return fail("data chunk of " + std::to_string(layout.samplesSize) + " bytes is not a whole number of " +
                    std::to_string(layout.format.blockAlign) + "-byte frames");
    return layout;
}

/// The samples of a checked layout, converted to 16 bit.
std::vector<int16_t> ConvertWavSamples(const std::vector<uint8_t>& bytes, const WavLayout& layout) {
    const uint8_t* samples = bytes.data() + layout.samplesAt;
    const Format& format = layout.format;
    // One output per stored sample, in file order, so stereo stays interleaved left and right.
    std::vector<int16_t> decoded(layout.SampleCount());
    for (size_t i = 0; i < decoded.size(); ++i) {
        if (format.tag == kFormatFloat) {
            float value;
            const uint32_t bits = U32(samples + i * 4);
            // Copying the bits avoids reading a float through a pointer of another type, at an
            // address that may not be aligned.
            std::memcpy(&value, &bits, sizeof value);
            decoded[i] = FromFloat(value);
        } else if (format.bits == 16) {
            // The cast restores the sign: FF FF becomes -1.
            decoded[i] = static_cast<int16_t>(U16(samples + i * 2));
        } else {
            // Silence is 128 in the file and becomes 0; the extremes 0 and 255 become -32768 and
            // 32512.
            decoded[i] = static_cast<int16_t>((samples[i] - 128) * 256);  // 8-bit PCM is unsigned
        }
    }
    return decoded;
}

Result<DecodedSound> DecodeWavSound(const std::vector<uint8_t>& bytes, const std::string& file) {
    auto layout = ReadWavLayout(bytes, file);
    if (!layout) return Error{layout.ErrorText()};
    return DecodedSound{static_cast<int>(layout->format.sampleRate), layout->format.channels,
                        ConvertWavSamples(bytes, layout.Value())};
}

enum class SoundFormat { Wav, Ogg };

/// The format a sound file's extension names, in any case.
Result<SoundFormat> FormatOf(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".wav") return SoundFormat::Wav;
    if (extension == ".ogg") return SoundFormat::Ogg;
    return Error{file.string() + ": unsupported sound file type " +
                 (extension.empty() ? std::string("(no extension)") : "'" + extension + "'") +
                 " (only .wav and .ogg)"};
}

Result<DecodedSound> DecodeSoundFile(const std::filesystem::path& file, SoundFormat format) {
    auto bytes = ReadFileBytes(file, kMaxFileBytes, "a sound");
    if (!bytes) return Error{bytes.ErrorText()};
    return format == SoundFormat::Wav ? DecodeWavSound(bytes.Value(), file.string())
                                      : DecodeOggVorbis(bytes.Value(), file.string());
}

// Takes the whole result so that a decoding error passes straight through. The clip is named after
// the file without folder or extension: "sounds/door.wav" gives "door".
Result<std::shared_ptr<AudioClip>> ClipOf(Result<DecodedSound> sound, const std::filesystem::path& file) {
    if (!sound) return Error{sound.ErrorText()};
    return AudioClip::FromSamples(file.stem().string(), sound->sampleRate, sound->channels,
                                  std::move(sound->samples));
}

/// Decodes the samples of a clip read from `file` again, as long as the file still
/// holds that sound.
std::shared_ptr<const BufferSource<int16_t>> SamplesOf(const std::filesystem::path& file, SoundFormat format,
                                                       int rate, int channels, size_t count) {
    auto source = std::make_shared<BufferSource<int16_t>>();
    source->name = "Audio clip " + file.string();
    // Everything is captured by value because the source may outlive the call that made it.
    source->decode = [file, format, rate, channels, count]() -> Result<std::vector<int16_t>> {
        auto sound = DecodeSoundFile(file, format);
        if (!sound) return Error{sound.ErrorText()};
        // The clip already reports the old rate, channels and length, so a file replaced by one
        // that differs in any of them is refused.
        if (sound->sampleRate != rate || sound->channels != channels || sound->samples.size() != count)
            return Error{"no longer the sound it was"};
        // The vector is a member of the result, so without the move it would be copied.
        return std::move(sound->samples);
    };
    source->blank = 0;
    source->blankText = "its samples read as silence";
    return source;
}

}  // namespace

// A frame is one sample per channel: 88200 stereo samples are 44100 frames.
int64_t AudioClip::FrameCount() const {
    if (channels <= 0) return 0;
    return static_cast<int64_t>(SampleCount()) / channels;
}

float AudioClip::Length() const {
    if (sampleRate <= 0 || channels <= 0) return 0.0f;
    // Divides in double, since a float cannot hold every frame count above 2^24 exactly. 66150
    // frames at 44100 Hz give 1.5 s.
    return static_cast<float>(static_cast<double>(FrameCount()) / sampleRate);
}

// Takes rate and channel count unchecked; FrameCount and Length answer 0 if they are not positive.
std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string clipName, int rate, int channelCount,
                                                  std::vector<int16_t> data) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(clipName);
    clip->sampleRate = rate;
    clip->channels = channelCount;
    clip->m_samples = std::move(data);
    return clip;
}

Result<std::shared_ptr<AudioClip>> AudioClip::DecodeWav(const std::vector<uint8_t>& bytes, const std::string& file) {
    return ClipOf(DecodeWavSound(bytes, file), file);
}

// Reads the file as WAV whatever its extension; only Load goes by that.
Result<std::shared_ptr<AudioClip>> AudioClip::LoadWav(const std::filesystem::path& file) {
    return ClipOf(DecodeSoundFile(file, SoundFormat::Wav), file);
}

Result<std::shared_ptr<AudioClip>> AudioClip::DecodeOgg(const std::vector<uint8_t>& bytes, const std::string& file) {
    return ClipOf(DecodeOggVorbis(bytes, file), file);
}

Result<std::shared_ptr<AudioClip>> AudioClip::LoadOgg(const std::filesystem::path& file) {
    return ClipOf(DecodeSoundFile(file, SoundFormat::Ogg), file);
}

// Finds faults now but leaves the samples to be decoded later, so a loaded clip costs little
// memory until they are needed.
Result<std::shared_ptr<AudioClip>> AudioClip::Load(const std::filesystem::path& file) {
    auto format = FormatOf(file);
    if (!format) return Error{format.ErrorText()};
    auto bytes = ReadFileBytes(file, kMaxFileBytes, "a sound");
    if (!bytes) return Error{bytes.ErrorText()};
    auto clip = std::make_shared<AudioClip>();
    clip->name = file.stem().string();
    size_t count = 0;
    if (format.Value() == SoundFormat::Wav) {
        // Any bytes are valid samples: walking the chunks finds every fault a decode would.
        auto layout = ReadWavLayout(bytes.Value(), file.string());
        if (!layout) return Error{layout.ErrorText()};
        clip->sampleRate = static_cast<int>(layout->format.sampleRate);
        clip->channels = layout->format.channels;
        count = layout->SampleCount();
    } else {
        // A damaged Vorbis packet shows only when decoded.
        auto sound = DecodeOggVorbis(bytes.Value(), file.string());
        if (!sound) return Error{sound.ErrorText()};
        clip->sampleRate = sound->sampleRate;
        clip->channels = sound->channels;
        count = sound->samples.size();
    }
    // The count serves twice: as the buffer's size while it is empty, and as the length a later
    // decode must match.
    clip->m_samples = ReleasableBuffer<int16_t>::Dropped(
        count, SamplesOf(file, format.Value(), clip->sampleRate, clip->channels, count));
    return clip;
}

namespace {

// Created on first use and shared by the three AudioClipCache calls.
FileCache<AudioClip>& Cache() {
    static FileCache<AudioClip> cache;
    return cache;
}

}  // namespace

Result<std::shared_ptr<const AudioClip>> AudioClipCache::Load(const std::filesystem::path& file) {
    return Cache().Load(file, [](const std::filesystem::path& path) { return AudioClip::Load(path); });
}

void AudioClipCache::Clear() { Cache().Clear(); }

size_t AudioClipCache::Size() { return Cache().Size(); }

}  // namespace engine
