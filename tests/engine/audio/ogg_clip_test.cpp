// Ogg Vorbis clips: decoding Vorbis files found on the machine, choosing the decoder by file extension, and refusing cut or
// damaged files with errors that name them.

#include <gtest/gtest.h>


#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/audio_clip.h"
#include "temp_directory.h"

using engine::AudioClip;
using engine::AudioClipCache;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

/// Vorbis files of a sound theme package, if installed: (path, channels, rate).
struct KnownFile {
    // Serves both as the lookup key for the file and as the source of its temporary name, while
    // channels and rate are the values the decoded clip has to report.
    const char* path;
    int channels;
    int rate;
};
// Order matters: FirstKnownFile takes the earliest entry present, so the stereo 44100 Hz file is
// preferred to the mono 8000 Hz one.
constexpr KnownFile kKnownFiles[] = {
    {"/usr/share/sounds/freedesktop/stereo/audio-volume-change.oga", 2, 44100},
    {"/usr/share/sounds/freedesktop/stereo/phone-outgoing-calling.oga", 1, 8000},
};
constexpr const char* kNoFile =
    "no Ogg Vorbis file on this machine: install Debian's sound-theme-freedesktop to run this test";

/// The first of kKnownFiles this machine has, or null.
const KnownFile* FirstKnownFile() {
    // The returned pointer refers to the static table, so it stays valid for the whole run.
    for (const KnownFile& candidate : kKnownFiles)
        if (fs::exists(candidate.path)) return &candidate;
    return nullptr;
}

Bytes ReadAll(const fs::path& file) {
    // Binary mode keeps the bytes exact on platforms that translate line ends. A file that can't
    // be opened yields an empty vector, not an error.
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The view borrows the vector's memory, so the vector must outlive it. A temporary passed straight
// into a call lives just long enough.
std::string_view AsText(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Writes the lowest byte first, as both Ogg and WAV headers require: 0x1234 becomes 34 12 00 00.
void Put32(Bytes& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
}

/// The sample count the encoder wrote in the last page: a length found without the decoder.
uint64_t LastGranule(const Bytes& bytes) {
    // Each page starts with "OggS", so the last match is taken as the final page. The input must
    // hold at least one page, since the header bytes are read without a length check.
    size_t last = 0;
    for (size_t at = 0; at + 4 <= bytes.size(); ++at)
        if (std::memcmp(bytes.data() + at, "OggS", 4) == 0) last = at;
    uint64_t granule = 0;
    // The granule position is eight little-endian bytes at offset 6 of the page header, so reading
    // from byte 7 down to byte 0 puts the most significant byte first.
    for (int i = 7; i >= 0; --i) granule = (granule << 8) | bytes[last + 6 + static_cast<size_t>(i)];
    return granule;
}

// Bit-by-bit CRC-32 as Ogg defines it: highest bit first, starting at zero, with no final
// inversion, so the common zlib variant gives other values. The page's own checksum field must be
// zero while this runs.
uint32_t OggCrc(const Bytes& page) {
    uint32_t crc = 0;
    for (uint8_t byte : page) {
        crc ^= static_cast<uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc << 1) ^ ((crc & 0x80000000u) ? 0x04C11DB7u : 0u);
    }
    return crc;
}

// These are bits in the header's flag byte, so a stream made of a single page carries both.
constexpr uint8_t kFirstPage = 0x02, kLastPage = 0x04;

/// One Ogg page holding one packet (under 255 bytes), with a correct checksum.
Bytes Page(uint8_t flags, uint32_t sequence, const Bytes& packet, uint8_t version = 0) {
    Bytes page{'O', 'g', 'g', 'S', version, flags};
    for (int i = 0; i < 8; ++i) page.push_back(0);  // granule position
    Put32(page, 0x1234);                           // stream serial
    Put32(page, sequence);
    Put32(page, 0);  // checksum, set below
    // One segment whose length byte is the packet size. A value of 255 would mean the packet
    // continues in another segment, hence the limit on packet size. The header is thus 28 bytes,
    // and a 19-byte packet makes a 47-byte page.
    page.push_back(1);
    page.push_back(static_cast<uint8_t>(packet.size()));
    page.insert(page.end(), packet.begin(), packet.end());
    const uint32_t crc = OggCrc(page);
    // The checksum sits at offset 22, lowest byte first, and can be filled in only after the whole
    // page has been summed with zeros there.
    for (int i = 0; i < 4; ++i) page[22 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
    return page;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

/// A 16-bit mono WAV file of `frames` silent frames.
Bytes Wav(uint32_t frames) {
    Bytes out{'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36, plus two bytes
    // a frame. Ten frames give 56 in a 64-byte file.
    Put32(out, 36 + frames * 2);
    for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
    Put32(out, 16);
    for (uint8_t b : {1, 0, 1, 0}) out.push_back(b);  // PCM, mono
    Put32(out, 8000);
    // Bytes per second: 8000 frames of 2 bytes each.
    Put32(out, 16000);
    for (uint8_t b : {2, 0, 16, 0}) out.push_back(b);  // block size, bits
    for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
    Put32(out, frames * 2);
    out.resize(out.size() + frames * 2, 0);
    return out;
}

TEST(OggClipTest, VorbisFilesDecodeToTheLengthTheirEncoderRecorded) {
    test::TempDirectory directory{"fps-ogg"};
    int found = 0;
    for (const KnownFile& known : kKnownFiles) {
        if (!fs::exists(known.path)) continue;
        ++found;
        SCOPED_TRACE(known.path);
        const Bytes bytes = ReadAll(known.path);
        // The installed files end in .oga, while the loader picks its decoder from .wav or .ogg,
        // so the bytes are copied under a new extension with the stem kept for the name check.
        const fs::path file = directory.Write(fs::path(known.path).stem().string() + ".ogg", AsText(bytes));
        auto loaded = AudioClipCache::Load(file);
        ASSERT_TRUE(loaded.Ok()) << loaded.ErrorText();
        const AudioClip& clip = *loaded.Value();
        EXPECT_EQ(clip.name, fs::path(known.path).stem().string());
        EXPECT_EQ(clip.channels, known.channels);
        EXPECT_EQ(clip.sampleRate, known.rate);
        // A Vorbis granule position counts frames, not samples summed over channels, so it
        // compares directly with the frame count.
        EXPECT_EQ(static_cast<uint64_t>(clip.FrameCount()), LastGranule(bytes));
        EXPECT_EQ(clip.Samples().size(), static_cast<size_t>(clip.FrameCount() * clip.channels));
        int peak = 0;
        for (int16_t sample : clip.Samples()) peak = std::max(peak, std::abs(static_cast<int>(sample)));
        EXPECT_GT(peak, 1000);  // sound, not silence
    }
    // One installed file is enough for the test to count; it is skipped only when none was found.
    if (found == 0) GTEST_SKIP() << kNoFile;
}

TEST(OggClipTest, EveryCutAndEveryDamagedByteOfAVorbisFileIsRefusedNamingTheFile) {
    const KnownFile* known = FirstKnownFile();
    if (!known) GTEST_SKIP() << kNoFile;
    const Bytes good = ReadAll(known->path);
    ASSERT_TRUE(AudioClip::DecodeOgg(good, "good.ogg").Ok());
    // Starts at the empty prefix and stops one byte short of the whole file, which was shown to
    // decode just above.
    for (size_t size = 0; size < good.size(); ++size) {
        auto decoded = AudioClip::DecodeOgg(Bytes(good.begin(), good.begin() + static_cast<long>(size)), "cut.ogg");
        ASSERT_FALSE(decoded.Ok()) << "cut at " << size;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        ASSERT_EQ(decoded.ErrorText().rfind("cut.ogg: ", 0), 0u) << decoded.ErrorText();
    }
    for (size_t at = 0; at < good.size(); ++at) {
        Bytes damaged = good;
        // XOR with a nonzero value changes every byte whatever it held: the 'O' of a page start,
        // 0x4F, becomes 0x15.
        damaged[at] ^= 0x5A;
        auto decoded = AudioClip::DecodeOgg(damaged, "damaged.ogg");
        ASSERT_FALSE(decoded.Ok()) << "byte " << at;
        ASSERT_EQ(decoded.ErrorText().rfind("damaged.ogg: ", 0), 0u) << decoded.ErrorText();
    }
}

/// `bytes` with the last page's sample count set to `granule`, its checksum made good again.
Bytes WithLastGranule(Bytes bytes, uint64_t granule) {
    size_t last = 0;
    for (size_t at = 0; at + 4 <= bytes.size(); ++at)
        if (std::memcmp(bytes.data() + at, "OggS", 4) == 0) last = at;
    for (size_t i = 0; i < 8; ++i) bytes[last + 6 + i] = static_cast<uint8_t>(granule >> (8 * i));
    // The old checksum has to be cleared first, because the sum is defined over a page whose
    // checksum field is zero.
    for (size_t i = 0; i < 4; ++i) bytes[last + 22 + i] = 0;
    // Sums from the last page's start to the end of the buffer, so nothing may follow that page.
    const uint32_t crc = OggCrc(Bytes(bytes.begin() + static_cast<long>(last), bytes.end()));
    for (size_t i = 0; i < 4; ++i) bytes[last + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
    return bytes;
}

// Guards against a small file that claims hours of sound getting a buffer (or a
// length) for all of it: what it decodes to is the sound its pages really hold.
TEST(OggClipTest, AClaimedLengthIsNotBelievedBeyondTheSoundTheFileHolds) {
    const KnownFile* known = FirstKnownFile();
    if (!known) GTEST_SKIP() << kNoFile;
    const Bytes good = ReadAll(known->path);
    // The last granule position may trim the final block. A claim beyond the real end removes that
    // trimming, so the decoded length may exceed the recorded one by up to a block.
    constexpr int64_t kLongestVorbisBlock = 8192;
    // The first claim is 601 seconds of sound, 26,504,100 frames at 44100 Hz. The second is so
    // large that doubling it for two channels gives 2^63, one more than int64_t can hold.
    for (const uint64_t claimed : {uint64_t{601} * static_cast<uint64_t>(known->rate), uint64_t{1} << 62}) {
        SCOPED_TRACE(claimed);
        auto decoded = AudioClip::DecodeOgg(WithLastGranule(good, claimed), "long.ogg");
        ASSERT_TRUE(decoded.Ok()) << decoded.ErrorText();
        EXPECT_LE(decoded.Value()->FrameCount(), static_cast<int64_t>(LastGranule(good)) + kLongestVorbisBlock);
    }
}

TEST(OggClipTest, MalformedFilesAreRefusedNamingFileAndFault) {
    // A well-formed page around another codec's header gets past the page checks, so the refusal
    // must come from the codec check.
    const Bytes notVorbis{'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 2, 0, 0, 0x80, 0xBB, 0, 0, 0, 0, 0};
    const Bytes whole = Page(kFirstPage | kLastPage, 0, notVorbis);
    const Bytes first = Page(kFirstPage, 0, notVorbis);
    const Bytes second = Page(kLastPage, 1, Bytes(40, 7));
    Bytes flipped = whole;
    // Changed after the checksum was computed, and in the packet rather than the header, so the
    // page still parses and only its checksum disagrees.
    flipped.back() ^= 1;
    struct Case {
        const char* what;
        Bytes file;
        std::string fault;
    };
    // The positions follow from the 47-byte first page: 20 bytes end inside its header, and the
    // second page starts at byte 47 and lacks its last 5 bytes. The version 1 page has a correct
    // checksum, so the version alone is at fault.
    const Case cases[] = {
        {"empty file", {}, "empty file"},
        {"a WAV file", Wav(10), "not an Ogg file"},
        {"header cut short", Bytes(whole.begin(), whole.begin() + 20), "truncated: page header at byte 0 is cut short"},
        {"second page cut short", Join({first, Bytes(second.begin(), second.end() - 5)}),
         "truncated: page at byte " + std::to_string(first.size()) + " needs"},
        {"no last page", first, "truncated: the stream has no last page"},
        {"a changed byte", flipped, "damaged: page at byte 0 fails its checksum"},
        {"unknown page version", Page(kFirstPage | kLastPage, 0, notVorbis, 1),
         "page at byte 0 has unsupported version 1"},
        {"junk after the pages", Join({whole, Bytes(40, 'x')}), "no Ogg page at byte " + std::to_string(whole.size())},
        {"whole pages of another codec", whole, "not a Vorbis stream"},
    };
    test::TempDirectory directory{"fps-ogg"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = directory.Write("bad.ogg", AsText(c.file));
        auto loaded = AudioClip::LoadOgg(file);
        ASSERT_FALSE(loaded.Ok());
        EXPECT_EQ(loaded.ErrorText().rfind(file.string() + ": ", 0), 0u) << loaded.ErrorText();
        EXPECT_NE(loaded.ErrorText().find(c.fault), std::string::npos) << loaded.ErrorText();
    }
}

/// The clip, or the error text, of a load of either kind.
template <typename Clip>
std::pair<std::shared_ptr<const AudioClip>, std::string> Outcome(const engine::Result<std::shared_ptr<Clip>>& loaded) {
    if (loaded.Ok()) return {loaded.Value(), ""};
    return {nullptr, loaded.ErrorText()};
}

TEST(OggClipTest, TheDecoderIsChosenByTheFileExtension) {
    struct Case {
        const char* name;
        std::string fault;  // empty: decodes
    };
    const Case cases[] = {
        {"beep.wav", ""},
        {"BEEP.Wav", ""},
        {"beep.ogg", "beep.ogg: not an Ogg file"},
        {"beep.mp3", "beep.mp3: unsupported sound file type '.mp3' (only .wav and .ogg)"},
        {"beep", "beep: unsupported sound file type (no extension) (only .wav and .ogg)"},
    };
    test::TempDirectory directory{"fps-ogg"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every name gets the same valid WAV bytes, so differing outcomes can come only from the
        // extension; beep.ogg fails because the Ogg decoder is handed a WAV file.
        const fs::path file = directory.Write(c.name, AsText(Wav(800)));
        for (bool cached : {false, true}) {
            SCOPED_TRACE(cached ? "through the cache" : "decoded");
            // Outcome brings both loaders' results to one pair type, which the conditional
            // expression needs.
            const auto [clip, error] = cached ? Outcome(AudioClipCache::Load(file)) : Outcome(AudioClip::Load(file));
            if (c.fault.empty()) {
                ASSERT_NE(clip, nullptr) << error;
                // 800 frames at 8000 Hz last 0.1 seconds.
                EXPECT_NEAR(clip->Length(), 0.1f, 1e-6f);
            } else {
                EXPECT_EQ(clip, nullptr);
                // Each fault begins with the file name, so joining it to the directory spells the
                // full path followed by the message.
                EXPECT_EQ(error, (directory.Path() / c.fault).string());
            }
        }
    }
    auto missing = AudioClip::Load(directory.Path() / "gone.ogg");
    ASSERT_FALSE(missing.Ok());
    EXPECT_EQ(missing.ErrorText(), (directory.Path() / "gone.ogg: no such file").string());
}

}  // namespace
