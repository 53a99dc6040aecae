// Sound clips from WAV files, the clip field of scene files, and the playback model
// of audio sources on game time, as seen by the audio device.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_clip_ref.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/probe.h"
#include "stage.h"
#include "temp_directory.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::AudioDevices;
using engine::AudioSystem;
using engine::VoiceParams;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------------
// WAV files built byte by byte.

void Put16(Bytes& out, uint16_t value) {
    // WAV stores numbers low byte first, so 0x1234 goes out as 34 12 whatever the byte order of
    // the machine.
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
void Put32(Bytes& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
}
// Copies exactly four characters without a terminator, so shorter names must be padded by the
// caller, as in "fmt ".
void PutId(Bytes& out, const char* id) { out.insert(out.end(), id, id + 4); }
// Overwrites four bytes in place and leaves the length alone. There is no bounds check: at + 4
// must not exceed the size.
void Set32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}
void Set16(Bytes& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Offsets in a file made by Wav() without extra chunks.
constexpr size_t kRiffSize = 4, kFormatTag = 20, kChannels = 22, kRate = 24, kBlockAlign = 32, kBits = 34,
                 kDataSize = 40;

/// A canonical file: RIFF header, 16-byte fmt chunk, optional extra chunk, data chunk.
Bytes Wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data, const Bytes& extra = {}) {
    Bytes out;
    PutId(out, "RIFF");
    // A placeholder: the size is known only once the chunks are written, and is filled in at the
    // end.
    Put32(out, 0);
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    Put32(out, 16);
    Put16(out, tag);
    Put16(out, channels);
    Put32(out, rate);
    // Bytes per second, then bytes per frame. For 44100 Hz stereo at 16 bits these are 176400 and
    // 4.
    Put32(out, rate * channels * bits / 8);
    Put16(out, static_cast<uint16_t>(channels * bits / 8));
    Put16(out, bits);
    out.insert(out.end(), extra.begin(), extra.end());
    PutId(out, "data");
    Put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // Chunks start at even offsets, so odd data gets a pad byte. The chunk's own size field leaves
    // it out, while the RIFF size below counts it.
    if (data.size() % 2) out.push_back(0);
    // The RIFF size counts what follows its own field, hence the 8 bytes less. A file with 16
    // bytes of data is 60 bytes long and says 52.
    Set32(out, kRiffSize, static_cast<uint32_t>(out.size() - 8));
    return out;
}

Bytes Pcm16(const std::vector<int16_t>& samples) {
    Bytes out;
    // The cast keeps the two's complement bits: -1000 becomes 0xFC18 and is written as 18 FC.
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

Bytes Float32(const std::vector<float>& samples) {
    Bytes out;
    for (float s : samples) {
        uint32_t bits;
        // Copies the bit pattern. A cast to an integer would convert the value instead and turn
        // 0.5 into 0.
        std::memcpy(&bits, &s, sizeof bits);
        Put32(out, bits);
    }
    return out;
}

/// A float file in the extensible layout (40-byte fmt chunk with a sub-format).
Bytes ExtensibleFloat(const std::vector<float>& samples, uint32_t rate) {
    const Bytes data = Float32(samples);
    Bytes out;
    PutId(out, "RIFF");
    Put32(out, 0);
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    // The 40 bytes are the 16 of the plain layout, 2 for the length of the extension and the 22 of
    // the extension itself.
    Put32(out, 40);
    // This tag says that the real sample format stands in the extension, so a decoder that looks
    // at the tag alone cannot tell float from PCM.
    Put16(out, 0xFFFE);
    Put16(out, 1);
    Put32(out, rate);
    Put32(out, rate * 4);
    Put16(out, 4);
    Put16(out, 32);
    Put16(out, 22);
    Put16(out, 32);
    Put32(out, 0x4);
    Put16(out, 3);  // sub-format: float
    for (uint8_t b : {0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) out.push_back(b);
    out.push_back(0x00);
    PutId(out, "data");
    Put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    Set32(out, kRiffSize, static_cast<uint32_t>(out.size() - 8));
    return out;
}

/// A throw-away directory that also takes files as bytes.
class AudioFiles : public test::TempDirectory {
public:
    explicit AudioFiles(const std::string& label) : test::TempDirectory("fps-audio-" + label) {}
    using test::TempDirectory::Write;
    // Passes the length along with the pointer, so zero bytes inside the file do not end it early.
    // The using-declaration above keeps the text overload visible, which this one would otherwise
    // hide, and the call here resolves to that one.
    fs::path Write(const std::string& name, const Bytes& bytes) const {
        return Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
};

// ---------------------------------------------------------------------------------
// Decoding.

TEST(AudioClipTest, ValidFilesDecodeToSixteenBitWithTheirLength) {
    // A "LIST" chunk of odd size (with its pad byte) sits between fmt and data.
    Bytes list;
    PutId(list, "LIST");
    // The size says 3 although four bytes follow. A reader that skips just 3 would look for the
    // next chunk one byte too early and miss the data.
    Put32(list, 3);
    for (uint8_t b : {1, 2, 3, 0}) list.push_back(b);

    // 11025 samples at 22050 Hz are half a second. The first four hold ordinary values and both
    // ends of the 16-bit range, which must come through unchanged.
    std::vector<int16_t> pcm16(11025, 0);
    pcm16[0] = 1000;
    pcm16[1] = -1000;
    pcm16[2] = 32767;
    pcm16[3] = -32768;
    Bytes pcm8(8000, 128);  // 4000 stereo frames
    // 8-bit samples are unsigned with silence at 128, and the expected result is (value - 128) *
    // 256: 255 gives 32512, 0 gives -32768 and 129 gives 256.
    pcm8[0] = 255;
    pcm8[1] = 0;
    pcm8[2] = 129;
    std::vector<float> floats(4410, 0.0f);
    // The expected values follow a scale of 32767 with rounding: 0.5 gives 16383.5 and so 16384,
    // and -1 gives -32767, not -32768.
    floats[0] = 0.5f;
    floats[1] = -1.0f;
    floats[2] = 2.0f;          // out of range: clamped
    floats[3] = std::nanf("");  // silence

    struct Case {
        const char* what;
        Bytes file;
        int rate, channels;
        float length;
        std::vector<int16_t> first;
    };
    const Case cases[] = {
        {"16-bit mono", Wav(1, 1, 22050, 16, Pcm16(pcm16)), 22050, 1, 0.5f, {1000, -1000, 32767, -32768, 0}},
        {"8-bit stereo", Wav(1, 2, 8000, 8, pcm8), 8000, 2, 0.5f, {32512, -32768, 256, 0}},
        {"32-bit float", Wav(3, 1, 44100, 32, Float32(floats)), 44100, 1, 0.1f, {16384, -32767, 32767, 0, 0}},
        {"extensible float", ExtensibleFloat(floats, 44100), 44100, 1, 0.1f, {16384, -32767, 32767, 0}},
        {"extra chunk before data", Wav(1, 1, 22050, 16, Pcm16(pcm16), list), 22050, 1, 0.5f, {1000, -1000}},
    };
    AudioFiles directory("decode");
    for (const Case& c : cases) {
        // Each case overwrites the same file, so the expected clip name, the file name without its
        // extension, is the same throughout.
        const fs::path file = directory.Write("tone.wav", c.file);
        // LoadWav decodes at once; Load knows the format and length and decodes when read.
        for (const bool deferred : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (deferred ? ", decoded when read" : ", decoded at once"));
            auto loaded = deferred ? AudioClip::Load(file) : AudioClip::LoadWav(file);
            ASSERT_TRUE(loaded.Ok()) << loaded.ErrorText();
            const AudioClip& clip = *loaded.Value();
            // Must be asked before Samples() is called, since reading the samples is what makes a
            // deferred clip decode.
            EXPECT_EQ(clip.HoldsSamples(), !deferred);
            EXPECT_EQ(clip.name, "tone");
            EXPECT_EQ(clip.sampleRate, c.rate);
            EXPECT_EQ(clip.channels, c.channels);
            // Checked while a deferred clip is still undecoded, so the length must come from the
            // header alone.
            EXPECT_NEAR(clip.Length(), c.length, 1e-6f);
            // Stops the case here if there are too few samples, as the range built below would
            // otherwise run past their end.
            ASSERT_GE(clip.Samples().size(), c.first.size());
            EXPECT_TRUE(clip.HoldsSamples());
            // SampleCount() has to agree with what decoding really yields, also where it was
            // worked out from the header.
            EXPECT_EQ(clip.Samples().size(), clip.SampleCount());
            EXPECT_EQ(std::vector<int16_t>(clip.Samples().begin(),
                                           clip.Samples().begin() + static_cast<long>(c.first.size())),
                      c.first);
        }
    }
}

TEST(AudioClipTest, EachKindOfMalformedFileIsRefusedNamingFileAndFault) {
    // Eight samples make four stereo frames, so 16 bytes of data in a file of 60 bytes. Most cases
    // below spoil one thing in a copy of it.
    const Bytes good = Wav(1, 2, 44100, 16, Pcm16(std::vector<int16_t>(8, 100)));
    // Applies the change to a fresh copy, so no case sees the damage done by another.
    auto with = [&good](std::function<void(Bytes&)> change) {
        Bytes bytes = good;
        change(bytes);
        return bytes;
    };
    // A 12-byte RIFF header and an empty data chunk make 20 bytes. The stated size of 12 agrees
    // with that, so the missing fmt chunk is the fault that is met, not a wrong length.
    Bytes noFmt;
    PutId(noFmt, "RIFF");
    Put32(noFmt, 12);
    PutId(noFmt, "WAVE");
    PutId(noFmt, "data");
    Put32(noFmt, 0);
    struct Case {
        const char* what;
        Bytes file;
        const char* fault;
    };
    // Some faults bring others along, and the expected text fixes which one is named. With 24 bits
    // or five channels the block size no longer fits either, yet the bits or channels must be
    // reported. A data size of 0xFFFFFFFF added to offset 44 would wrap to 43 in 32 bits and seem
    // to lie inside the file. The RIFF size of 4 + 24 + 4 covers the WAVE id, the fmt chunk and
    // just half of the next chunk's 8-byte header.
    const Case cases[] = {
        {"empty file", {}, "too short for a WAV header"},
        {"truncated header", Bytes(good.begin(), good.begin() + 20), "truncated: the header says"},
        {"cut in the middle of the data", Bytes(good.begin(), good.end() - 5), "truncated: the header says"},
        {"wrong magic", with([](Bytes& b) { b[0] = 'X'; }), "not a RIFF file"},
        {"not WAVE", with([](Bytes& b) { std::memcpy(b.data() + 8, "AVI ", 4); }), "RIFF file is not of type WAVE"},
        {"data chunk longer than file", with([](Bytes& b) { Set32(b, kDataSize, 1000); }),
         "'data' chunk at byte 36 says 1000 bytes, only 16 remain"},
        {"chunk size that overflows", with([](Bytes& b) { Set32(b, kDataSize, 0xFFFFFFFFu); }),
         "says 4294967295 bytes"},
        {"chunk header cut short", with([](Bytes& b) { Set32(b, kRiffSize, 4 + 24 + 4); }), "truncated chunk header"},
        {"zero channels", with([](Bytes& b) { Set16(b, kChannels, 0); }), "zero channels"},
        {"five channels", with([](Bytes& b) { Set16(b, kChannels, 5); }), "5 channels (only mono and stereo)"},
        {"zero sample rate", with([](Bytes& b) { Set32(b, kRate, 0); }), "sample rate is zero"},
        {"absurd sample rate", with([](Bytes& b) { Set32(b, kRate, 4000000000u); }), "Hz is out of range"},
        {"24-bit PCM", with([](Bytes& b) { Set16(b, kBits, 24); }), "unsupported 24-bit PCM"},
        {"64-bit float", with([](Bytes& b) { Set16(b, kFormatTag, 3), Set16(b, kBits, 64); }),
         "unsupported 64-bit float"},
        {"compressed format", with([](Bytes& b) { Set16(b, kFormatTag, 2); }), "unsupported sample format 2"},
        {"wrong block size", with([](Bytes& b) { Set16(b, kBlockAlign, 3); }), "block size 3 does not match"},
        {"fmt chunk too short", with([](Bytes& b) { Set32(b, 16, 14); }), "fmt chunk is 14 bytes"},
        {"no data chunk", with([](Bytes& b) { std::memcpy(b.data() + 36, "junk", 4); }), "no data chunk"},
        {"no fmt chunk", noFmt, "no fmt chunk"},
        {"partial frame", Wav(1, 2, 44100, 16, Pcm16(std::vector<int16_t>(7))),
         "data chunk of 14 bytes is not a whole number of 4-byte frames"},
    };
    AudioFiles directory("malformed");
    // Load decodes only when played: a fault it let through would be found there, as silence.
    for (const bool deferred : {false, true}) {
        auto load = deferred ? &AudioClip::Load : &AudioClip::LoadWav;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (deferred ? ", by Load" : ", by LoadWav"));
            const fs::path file = directory.Write("bad.wav", c.file);
            auto loaded = load(file);
            ASSERT_FALSE(loaded.Ok());
            // A match of rfind at position 0 means that the text starts with the full path, so the
            // message can be traced to its file.
            EXPECT_EQ(loaded.ErrorText().rfind(file.string() + ": ", 0), 0u) << loaded.ErrorText();
            EXPECT_NE(loaded.ErrorText().find(c.fault), std::string::npos) << loaded.ErrorText();
        }
        // A path that was never written must give an error of its own kind, not that of an empty
        // file.
        auto missing = load(directory.Path() / "gone.wav");
        ASSERT_FALSE(missing.Ok());
        EXPECT_NE(missing.ErrorText().find("gone.wav: no such file"), std::string::npos);
    }
}

TEST(AudioClipTest, CutOrCorruptedFilesAreDecodedOrRefusedNeverReadPastTheirEnd) {
    Bytes list;
    PutId(list, "LIST");
    Put32(list, 5);
    for (uint8_t b : {1, 2, 3, 4, 5, 0}) list.push_back(b);
    // The file has 70 bytes: the RIFF header up to 12, fmt up to 36, the odd LIST chunk with its
    // pad up to 50, the data header up to 58, then 12 bytes of samples. The loops below walk over
    // these borders.
    const Bytes good = Wav(1, 2, 8000, 16, Pcm16({1, 2, 3, 4, 5, 6}), list);
    // Every cut with a header that agrees with the cut, so chunk parsing meets the end.
    for (size_t size = 12; size < good.size() - 1; ++size) {
        Bytes cut(good.begin(), good.begin() + static_cast<long>(size));
        // Without this the cut would be refused at once for being shorter than the header says,
        // and the chunk parser would never run into the end.
        Set32(cut, kRiffSize, static_cast<uint32_t>(size - 8));
        auto decoded = AudioClip::DecodeWav(cut, "cut.wav");
        EXPECT_FALSE(decoded.Ok()) << "cut at " << size;
    }
    // Every header byte set to values that break sizes and counts.
    for (size_t at = 4; at < 62; ++at)
        for (uint8_t value : {0x00, 0x01, 0x7F, 0xFF}) {
            // Starts from the good file each time, so one byte at most differs. The loop begins
            // behind the RIFF id and ends four bytes into the samples.
            Bytes bytes = good;
            bytes[at] = value;
            auto decoded = AudioClip::DecodeWav(bytes, "corrupt.wav");
            // Either outcome is accepted, since a changed byte in the LIST body or in a sample
            // leaves a valid file. What counts is that decoding returns, and that a refusal
            // carries the name it was given.
            if (!decoded.Ok()) {
                EXPECT_EQ(decoded.ErrorText().rfind("corrupt.wav: ", 0), 0u);
            }
        }
}

TEST(AudioClipTest, CacheDecodesAFileOnceAndAgainWhenItChanges) {
    AudioFiles directory("cache");
    const fs::path file = directory.Write("a.wav", Wav(1, 1, 8000, 16, Pcm16(std::vector<int16_t>(800))));
    auto first = engine::AudioClipCache::Load(file);
    // The extra "." spells the same file differently, so the cache must not key on the raw text of
    // the path. Equal pointers below show that one clip is shared.
    auto again = engine::AudioClipCache::Load(directory.Path() / "." / "a.wav");
    ASSERT_TRUE(first.Ok() && again.Ok());
    EXPECT_EQ(first.Value(), again.Value());

    // Twice the samples make the new content visible in the length: 1600 at 8000 Hz are 0.2
    // seconds, where the first file had 0.1.
    directory.Write("a.wav", Wav(1, 1, 8000, 16, Pcm16(std::vector<int16_t>(1600))));
    auto changed = engine::AudioClipCache::Load(file);
    ASSERT_TRUE(changed.Ok());
    EXPECT_NEAR(changed.Value()->Length(), 0.2f, 1e-6f);

    // When the changed file no longer decodes, the error must come through. Handing out the clip
    // cached earlier would hide it.
    directory.Write("a.wav", Bytes{1, 2, 3});
    EXPECT_FALSE(engine::AudioClipCache::Load(file).Ok());
}

// ---------------------------------------------------------------------------------
// The playback model.

/// Keeps every voice it is given, so tests can see what reached the device.
class RecordingDevice : public engine::AudioDevice {
public:
    // Holds the clip by plain pointer on purpose of the lifetime check: nothing here keeps it
    // alive, and the name copied at the start is compared with the clip's own when the voice
    // stops.
    struct Voice {
        const AudioClip* clip;
        std::string clipName;
        VoiceParams params;
        bool live = true;
    };
    // Stopped voices stay in the map with live set to false, so its size is the number of voices
    // ever started and Live() the number still sounding.
    std::map<uint32_t, Voice> voices;
    int updates = 0;
    int stopsOfUnknownVoices = 0;
    bool paused = false;

    uint32_t Play(const AudioClip& clip, const VoiceParams& params, float) override {
        // Numbers run upwards from 1 and are not used again. Tests rely on this when they look up
        // the first voice as 1 and the second as 2.
        voices[m_next] = {&clip, clip.name, params};
        return m_next++;
    }
    void Stop(uint32_t voice) override {
        auto found = voices.find(voice);
        if (found == voices.end()) {
            // Counted instead of failing here, so that a test can state how many such stops it
            // expects.
            ++stopsOfUnknownVoices;
            return;
        }
        // Reads the clip: it must still be alive when its voice ends.
        EXPECT_EQ(found->second.clip->name, found->second.clipName);
        found->second.live = false;
    }
    void Update(uint32_t voice, const VoiceParams& params) override {
        ++updates;
        // at() throws for a number this device never gave out, so an update meant for another
        // device fails the test.
        voices.at(voice).params = params;
    }
    void SetPaused(bool value) override { paused = value; }
    void SetListener(const engine::Vec3&, const engine::Quat&) override {}

    int Live() const {
        int live = 0;
        for (const auto& [id, voice] : voices) live += voice.live ? 1 : 0;
        return live;
    }
    // The map is ordered by number, so its last entry is the voice started most recently, stopped
    // or not. At least one voice must have been started.
    const Voice& Last() const { return voices.rbegin()->second; }

private:
    uint32_t m_next = 1;
};

// Makes silent mono at 1000 Hz, one sample per millisecond: 0.25 seconds are 250 samples. Zero
// seconds give a clip without samples, which the warning test needs.
std::shared_ptr<AudioClip> Clip(float seconds, const std::string& name = "clip") {
    return AudioClip::FromSamples(name, 1000, 1, std::vector<int16_t>(static_cast<size_t>(seconds * 1000.0f)));
}

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto recording = std::make_unique<RecordingDevice>();
        device = recording.get();
        // SetUp runs after the members are built, so the stage already exists when the recording
        // device takes its place.
        AudioDevices::SetDevice(std::move(recording));
        // Cleared before and after each test, so a test that stops early while paused does not
        // leave the next one with frozen sounds.
        AudioSystem::SetPaused(false);
    }
    void TearDown() override {
        AudioSystem::SetPaused(false);
        AudioDevices::SetDevice(nullptr);
    }
    AudioSource& MakeSource(float seconds = 0.5f, const std::string& name = "Speaker") {
        AudioSource& source = stage.Create(name).AddComponent<AudioSource>();
        source.clip = Clip(seconds);
        return source;
    }

    RecordingDevice* device = nullptr;
    test::Stage stage;
};

TEST_F(AudioSourceTest, PlayingEndsAfterTheClipLengthOfGameTime) {
    // Played between frames, or by a behaviour whose per-frame step runs before the
    // source's in the same frame: that frame's time was over before the sound began.
    for (bool fromAStep : {false, true}) {
        SCOPED_TRACE(fromAStep ? "played from a per-frame step" : "played between frames");
        test::Probe& player = stage.Create("Player").AddComponent<test::Probe>();
        AudioSource& source = MakeSource(0.5f);
        stage.Frames(1);
        bool played = false;
        if (fromAStep) {
            player.onFrame = [&source, &played](test::Probe&) {
                // Play() restarts a sound that is already playing, so without this guard the step
                // would set it back in each frame and it would never end.
                if (!played) source.Play();
                played = true;
            };
        } else {
            source.Play();
        }
        // Half a second is 30 frames at 60 per second. Started from a step, the sound gets nothing
        // from its first frame, so 30 frames there and 29 otherwise both leave it at 29/60
        // seconds. The two frames that follow pass the end with one to spare for rounding.
        stage.Frames(fromAStep ? 30 : 29);
        EXPECT_TRUE(source.IsPlaying());
        EXPECT_NEAR(source.PlaybackTime(), 29.0f / 60.0f, 1e-4f);
        stage.Frames(2);
        EXPECT_FALSE(source.IsPlaying());
        EXPECT_EQ(source.PlaybackTime(), 0.0f);
        EXPECT_EQ(device->Live(), 0);
        // Both objects go before the next pass. The probe's function refers to locals of this pass
        // and must not run after it.
        engine::Destroy(player.Owner());
        engine::Destroy(source.Owner());
        stage.Frames(1);
    }
}

TEST_F(AudioSourceTest, PlayWhilePlayingRestartsFromTheBeginning) {
    AudioSource& source = MakeSource(0.5f);
    source.Play();
    stage.Frames(20);
    source.Play();
    EXPECT_EQ(source.PlaybackTime(), 0.0f);
    // A restart ends the old voice and starts a new one: two were started, and one still sounds.
    EXPECT_EQ(device->voices.size(), 2u);
    EXPECT_EQ(device->Live(), 1);
    // This is frame 49 since the first Play(), well past the 30 the clip lasts, so the sound can
    // still be playing only because it began anew.
    stage.Frames(29);
    EXPECT_TRUE(source.IsPlaying());
    stage.Frames(2);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, LoopingClipWrapsAndKeepsPlaying) {
    AudioSource& source = MakeSource(0.5f);
    source.loop = true;
    source.Play();
    // 45 frames are 0.75 seconds, which is one full pass of 0.5 and 0.25 of the next.
    stage.Frames(45);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.PlaybackTime(), 0.25f, 1e-4f);
    EXPECT_TRUE(device->Last().params.loop);
    // Turning the loop off lets the current pass finish.
    source.loop = false;
    // 0.25 seconds or 15 frames of the pass are left, so the sound is still there after 14 and
    // gone after 16.
    stage.Frames(14);
    EXPECT_TRUE(source.IsPlaying());
    stage.Frames(2);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, PitchTimeScaleAndPauseSetTheRateOfPlayback) {
    struct Case {
        const char* what;
        std::function<void(AudioSource&)> set;
        // The two counts lie one frame on either side of the computed end. Pitch 2 plays 0.5
        // seconds in 15 frames, hence 14 and 16, and pitch or time scale 0.5 takes 60, hence 59
        // and 61. A negative pitch counts by its size alone.
        int framesStillPlaying;
        int framesEnded;  // 0: never ends
    };
    const Case cases[] = {
        {"pitch 2", [](AudioSource& s) { s.pitch = 2.0f; }, 14, 16},
        {"pitch -2", [](AudioSource& s) { s.pitch = -2.0f; }, 14, 16},
        {"pitch 0.5", [](AudioSource& s) { s.pitch = 0.5f; }, 59, 61},
        {"time scale 0.5", [](AudioSource&) { engine::Time::SetTimeScale(0.5f); }, 59, 61},
        {"time scale 0", [](AudioSource&) { engine::Time::SetTimeScale(0.0f); }, 240, 0},
        {"global pause", [](AudioSource&) { AudioSystem::SetPaused(true); }, 240, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sounds of this stage go to its own device and not to the recording one, so the
        // checks here look at the source alone.
        test::Stage local;
        AudioSource& source = local.Create("Speaker").AddComponent<AudioSource>();
        source.clip = Clip(0.5f);
        c.set(source);
        source.Play();
        local.Frames(c.framesStillPlaying);
        EXPECT_TRUE(source.IsPlaying());
        if (c.framesEnded) {
            local.Frames(c.framesEnded - c.framesStillPlaying);
            EXPECT_FALSE(source.IsPlaying());
        } else {
            // 240 frames are eight times the clip's length, and the position must not have moved
            // at all.
            EXPECT_EQ(source.PlaybackTime(), 0.0f);
        }
        AudioSystem::SetPaused(false);
    }
}

TEST_F(AudioSourceTest, GlobalPauseFreezesPlaybackAndOneShotsAndReachesTheDevice) {
    AudioSource& source = MakeSource(0.5f);
    source.Play();
    // The clip is a temporary that nobody else holds after this line, so the source has to keep it
    // for as long as the shot plays.
    source.PlayOneShot(*Clip(0.25f));
    stage.Frames(10);
    AudioSystem::SetPaused(true);
    EXPECT_TRUE(device->paused);
    stage.Frames(100);
    EXPECT_NEAR(source.PlaybackTime(), 10.0f / 60.0f, 1e-4f);
    // The shot lasts 15 frames and has used 10. Had the 100 paused frames counted, it would be
    // long over. The 10 frames after the pause bring it to 20 and end it.
    EXPECT_EQ(source.OneShotCount(), 1);
    AudioSystem::SetPaused(false);
    EXPECT_FALSE(device->paused);
    stage.Frames(10);
    EXPECT_NEAR(source.PlaybackTime(), 20.0f / 60.0f, 1e-4f);
    EXPECT_EQ(source.OneShotCount(), 0);
}

TEST_F(AudioSourceTest, DeactivatingDisablingOrDestroyingStopsEverything) {
    struct Case {
        const char* what;
        std::function<void(AudioSource&)> end;
    };
    const Case cases[] = {
        {"object deactivated", [](AudioSource& s) { s.Owner().SetActive(false); }},
        {"parent deactivated", [](AudioSource& s) { s.Owner().Parent()->SetActive(false); }},
        {"source disabled", [](AudioSource& s) { s.SetEnabled(false); }},
        {"object destroyed", [](AudioSource& s) { engine::Destroy(s.Owner()); }},
        {"source destroyed", [](AudioSource& s) { engine::Destroy(s); }},
        {"stopped", [](AudioSource& s) { s.Stop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SceneObject& parent = stage.Create("Parent");
        AudioSource& source = stage.Create("Speaker", &parent).AddComponent<AudioSource>();
        source.clip = Clip(1.0f);
        // A looping clip cannot run out, and the one-shot has 60 frames to go, so a voice that is
        // gone after the next frame was stopped by the case's own action.
        source.loop = true;
        source.Play();
        source.PlayOneShot(*Clip(1.0f));
        stage.Frames(2);
        ASSERT_EQ(device->Live(), 2);
        c.end(source);
        // Destroyed objects are given a frame to go. The source may no longer exist afterwards, so
        // the check below asks the device instead.
        stage.Frames(1);
        EXPECT_EQ(device->Live(), 0);
        // Takes the speaker with it where it still exists, so the next case starts without
        // leftover voices.
        engine::Destroy(parent);
        stage.Frames(1);
    }
}

TEST_F(AudioSourceTest, OneShotsOverlapEndAfterTheirLengthAndLeaveIsPlayingAlone) {
    AudioSource& source = MakeSource(1.0f);
    auto shot = Clip(0.25f, "shot");
    source.PlayOneShot(*shot, 0.5f);
    stage.Frames(5);
    source.PlayOneShot(*shot);
    // Each shot has a voice and a clock of its own: a second one neither cuts off nor restarts the
    // first.
    EXPECT_EQ(source.OneShotCount(), 2);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(device->voices.at(1).params.volume, 0.5f);
    source.Play();
    // A shot lasts 15 frames. The first is at 5 + 11 = 16 and over, the second at 11. Five more
    // bring that one to 16 as well, while the clip has used 16 of its 60.
    stage.Frames(11);  // the first has played 16 frames
    EXPECT_EQ(source.OneShotCount(), 1);
    stage.Frames(5);
    EXPECT_EQ(source.OneShotCount(), 0);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(device->Live(), 1);
}

TEST_F(AudioSourceTest, OneShotClipIsKeptAliveWhileItsVoicePlays) {
    AudioSource& source = MakeSource();
    {
        // The inner block drops the test's own pointer, so from its end only what the source keeps
        // can hold the clip until the voice stops.
        auto shot = Clip(0.1f, "shot");
        source.PlayOneShot(*shot);
    }
    stage.Frames(10);  // the recording device reads the clip when the voice stops
    EXPECT_EQ(source.OneShotCount(), 0);
    EXPECT_EQ(device->Live(), 0);
}

TEST_F(AudioSourceTest, ChangesMadeAfterPlayReachTheDeviceOnce) {
    AudioSource& source = MakeSource(1.0f);
    source.Play();
    source.PlayOneShot(*Clip(1.0f), 0.5f);
    const uint32_t clipVoice = 1, shotVoice = 2;
    stage.Frames(3);
    // Nothing changed since the voices started, so their parameters must not be sent again.
    EXPECT_EQ(device->updates, 0);

    source.volume = 0.8f;
    source.pitch = 1.5f;
    source.loop = true;
    stage.Frames(3);
    // Three fields changed together go out as one update per voice, and the two frames after that
    // add none.
    EXPECT_EQ(device->updates, 2);  // one per voice, not one per frame
    EXPECT_EQ(device->voices.at(clipVoice).params, (VoiceParams{0.8f, 1.5f, true, 0.0f, engine::Vec3{0.0f}}));
    // A one-shot's own volume is multiplied by the source's: 0.5 * 0.8 is 0.4. It follows the
    // pitch too, but not the loop flag, or it would never end.
    EXPECT_EQ(device->voices.at(shotVoice).params, (VoiceParams{0.4f, 1.5f, false, 0.0f, engine::Vec3{0.0f}}));

    // Muting sends volume 0 and leaves the voices running, so the values below are still read from
    // the same two voices.
    source.mute = true;
    source.spatialBlend = 1.0f;
    source.GetTransform().SetPosition({1.0f, 2.0f, 3.0f});
    stage.Frames(1);
    EXPECT_EQ(device->voices.at(clipVoice).params, (VoiceParams{0.0f, 1.5f, true, 1.0f, engine::Vec3{1, 2, 3}}));
    EXPECT_EQ(device->voices.at(shotVoice).params.volume, 0.0f);
}

TEST_F(AudioSourceTest, TheMixScalesEveryVoiceOfItsChannelAndAMutedChannelIsSilent) {
    AudioSource& effect = MakeSource(2.0f, "Effect");
    AudioSource& music = MakeSource(2.0f, "Music");
    music.channel = engine::AudioChannel::Music;
    effect.volume = 0.5f;
    effect.Play();
    effect.PlayOneShot(*Clip(2.0f, "shot"));
    music.Play();
    const uint32_t clipVoice = 1, shotVoice = 2, musicVoice = 3;

    AudioSystem::SetMasterVolume(0.5f);
    AudioSystem::SetChannelVolume(engine::AudioChannel::Effects, 0.4f);
    AudioSystem::SetChannelVolume(engine::AudioChannel::Music, 0.8f);
    stage.Frames(1);  // playing voices follow in their source's next step
    // Source volume, master and channel are multiplied: 0.5 * 0.5 * 0.4 is 0.1. The music source
    // has volume 1 and its own channel, which gives 0.5 * 0.8 or 0.4.
    EXPECT_FLOAT_EQ(device->voices.at(clipVoice).params.volume, 0.5f * 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(device->voices.at(shotVoice).params.volume, 0.5f * 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(device->voices.at(musicVoice).params.volume, 0.5f * 0.8f);
    // No frame runs before the check, so Play-time parameters must already include the mix.
    // Otherwise the shot would be too loud until the source's next step.
    effect.PlayOneShot(*Clip(1.0f, "later shot"));
    EXPECT_FLOAT_EQ(device->Last().params.volume, 0.5f * 0.5f * 0.4f) << "a new voice starts at the mix";

    AudioSystem::SetChannelMuted(engine::AudioChannel::Effects, true);
    stage.Frames(1);
    EXPECT_EQ(effect.HeardVolume(), 0.0f);
    EXPECT_EQ(device->voices.at(shotVoice).params.volume, 0.0f);
    EXPECT_FLOAT_EQ(music.HeardVolume(), 0.4f) << "music is another channel";

    // The master stood at 0.5, so reading 1 below shows that NaN is turned into full volume and
    // not just ignored. The 7 is limited to 1.
    AudioSystem::SetMasterVolume(std::nanf(""));
    AudioSystem::SetChannelVolume(engine::AudioChannel::Music, 7.0f);
    EXPECT_EQ(AudioSystem::MasterVolume(), 1.0f);
    EXPECT_EQ(AudioSystem::ChannelVolume(engine::AudioChannel::Music), 1.0f);
}

TEST_F(AudioSourceTest, PlayThatCannotPlayWarnsNamingTheObject) {
    struct Case {
        const char* what;
        std::function<void(AudioSource&)> set;
        const char* warning;
    };
    const Case cases[] = {
        {"no clip", [](AudioSource& s) { s.clip = {}; }, "AudioSource on 'Speaker' has no clip to play"},
        {"empty clip", [](AudioSource& s) { s.clip = Clip(0.0f, "nothing"); },
         "AudioSource on 'Speaker': clip 'nothing' holds no sound"},
        {"inactive object", [](AudioSource& s) { s.Owner().SetActive(false); },
         "AudioSource on 'Speaker' cannot play while inactive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioSource& source = MakeSource();
        c.set(source);
        // Cleared after the case has been set up, so that the count covers what Play() itself
        // writes.
        stage.Log().Clear();
        source.Play();
        EXPECT_FALSE(source.IsPlaying());
        EXPECT_EQ(stage.Log().Count(c.warning), 1);
        EXPECT_EQ(stage.Log().Lines().size(), 1u);
        // Holds over all cases together, as stopped voices would remain in the map: no attempt
        // ever reached the device.
        EXPECT_TRUE(device->voices.empty());
        engine::Destroy(source.Owner());
        stage.Frames(1);
    }
}

TEST_F(AudioSourceTest, AnotherClipAssignedWhilePlayingStopsTheOldOne) {
    AudioSource& source = MakeSource(1.0f);
    source.Play();
    stage.Frames(2);
    source.clip = Clip(1.0f, "other");
    // The source notices the new clip in its per-frame step. It ends the old voice there and does
    // not start the new clip by itself.
    stage.Frames(1);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(device->Live(), 0);
}

TEST_F(AudioSourceTest, PlayOnCreatePlaysInTheCreationStepOfAnEnabledSource) {
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        engine::SceneObject& object = stage.Create("Speaker");
        // The object is inactive while the component is added and its fields are set. Activating
        // it then runs the creation step with clip and flag in place.
        object.SetActive(false);
        AudioSource& source = object.AddComponent<AudioSource>();
        source.clip = Clip(0.5f);
        source.playOnCreate = true;
        source.SetEnabled(enabled);
        object.SetActive(true);
        EXPECT_EQ(source.IsPlaying(), enabled);
        engine::Destroy(object);
        stage.Frames(1);
    }
    // A disabled source must skip playOnCreate quietly. Trying to play would log the warning for
    // inactive sources.
    EXPECT_FALSE(stage.Log().Contains("cannot play"));
}

TEST_F(AudioSourceTest, CopyOfAPlayingSourcePlaysNothingAndLeavesTheOriginalsVoice) {
    AudioSource& source = MakeSource(1.0f);
    source.volume = 0.3f;
    source.Play();
    // Copies the settings and shares the clip, but not the state of playback.
    engine::SceneObject& copy = engine::Instantiate(source.Owner(), engine::Vec3{0.0f}, engine::kQuatIdentity);
    AudioSource* copied = copy.GetComponent<AudioSource>();
    ASSERT_NE(copied, nullptr);
    EXPECT_FALSE(copied->IsPlaying());
    EXPECT_EQ(copied->volume, 0.3f);
    EXPECT_EQ(copied->clip.Get(), source.clip.Get());
    // If the copy had taken over the number of the original's voice, its end would stop that voice
    // here.
    engine::Destroy(copy);
    stage.Frames(1);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(device->Live(), 1);
}

TEST_F(AudioSourceTest, VoicesOfAReplacedDeviceAreNotStoppedOnTheNewOne) {
    AudioSource& source = MakeSource(1.0f);
    source.Play();
    auto replacement = std::make_unique<RecordingDevice>();
    RecordingDevice* second = replacement.get();
    // From here on the first device may be gone, so the test uses the second pointer and no longer
    // the fixture's.
    AudioDevices::SetDevice(std::move(replacement));
    // The source still remembers a voice of the first device. Sending that number to the new one
    // would raise its count of unknown stops, or silence a stranger's voice with the same number.
    source.Stop();
    EXPECT_EQ(second->stopsOfUnknownVoices, 0);
    source.Play();
    EXPECT_EQ(second->Live(), 1);
}

// ---------------------------------------------------------------------------------
// The clip field in scene files.

test::StageOptions OnAssets(const fs::path& root) {
    test::StageOptions options;
    options.assetDirectory = root;
    return options;
}

class SoundSceneDirectory : public AudioFiles {
public:
    // The text goes into Bad.json as it is. A test that loads just the good scene can pass
    // anything, as that file is then not read.
    explicit SoundSceneDirectory(const std::string& badScene) : AudioFiles("scene") {
        Write("build.json", R"({"scenes": ["Sounds", "Bad"]})");
        Write("scenes/Sounds.json", R"({"objects": [{"name": "Speaker", "components": [
            {"type": "AudioSource", "clip": "sounds/beep.wav", "volume": 0.5, "loop": true, "playOnCreate": true}]},
            {"name": "Silent", "components": [{"type": "AudioSource", "clip": null}]}]})");
        Write("scenes/Bad.json", badScene);
        // 2000 samples at 8000 Hz are 0.25 seconds, and the value 7 tells these samples from
        // silence.
        Write("sounds/beep.wav", Wav(1, 1, 8000, 16, Pcm16(std::vector<int16_t>(2000, 7))));
        Write("sounds/bad.wav", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
    }
};

TEST_F(AudioSourceTest, SceneFileClipFieldLoadsTheWavFile) {
    SoundSceneDirectory directory("{}");
    test::Stage local(OnAssets(directory.Path()));
    // Each engine has its own device: record the one of this stage.
    auto recording = std::make_unique<RecordingDevice>();
    device = recording.get();
    // Must come before the scene is loaded: playOnCreate starts the sound during loading, and its
    // voice would go to the device set before.
    AudioDevices::SetDevice(std::move(recording));
    local.Load("Sounds");
    engine::SceneObject* speaker = engine::SceneObject::Find("Speaker");
    ASSERT_NE(speaker, nullptr);
    auto* source = speaker->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->clip);
    EXPECT_EQ(source->clip->sampleRate, 8000);
    EXPECT_NEAR(source->clip->Length(), 0.25f, 1e-6f);
    EXPECT_EQ(source->clip->Samples()[0], 7);
    EXPECT_EQ(source->volume, 0.5f);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(device->Last().params.volume, 0.5f);
    // A null clip in the scene is allowed and leaves the field empty, without an error.
    EXPECT_FALSE(engine::SceneObject::Find("Silent")->GetComponent<AudioSource>()->clip);
}

TEST_F(AudioSourceTest, SceneFileWithABadClipIsRefusedNamingTheField) {
    struct Case {
        const char* what;
        const char* clip;
        const char* expected;
    };
    // The expected texts are looked for inside the whole error. The one for the malformed file
    // stops after the colon because the decoder's own message follows, which is checked separately
    // below.
    const Case cases[] = {
        {"missing file", "\"sounds/gone.wav\"",
         "scenes/Bad.json: /objects/0/components/1/clip: missing file 'sounds/gone.wav'"},
        {"malformed file", "\"sounds/bad.wav\"",
         "scenes/Bad.json: /objects/0/components/1/clip: cannot load sound clip 'sounds/bad.wav': "},
        {"outside the assets", "\"../sounds/beep.wav\"",
         "scenes/Bad.json: /objects/0/components/1/clip: path '../sounds/beep.wav' leaves the assets"},
        {"not a path", "3", "scenes/Bad.json: /objects/0/components/1/clip: expected a sound clip path, found number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the bad clip on the second of two components, so that the index 1 in the reported
        // path has to be the real position and not a fixed 0.
        SoundSceneDirectory directory(std::string(R"({"objects": [{"name": "A", "components": [)") +
                                      R"({"type": "AudioSource"}, {"type": "AudioSource", "clip": )" + c.clip +
                                      "}]}]}");
        test::Stage local(OnAssets(directory.Path()));
        // Loads through the loader itself to get the status back, since the error text is what
        // this test is about.
        engine::Status status = local.GetEngine().Loader().LoadNow("Bad");
        ASSERT_FALSE(status.Ok());
        EXPECT_NE(status.ErrorText().find(c.expected), std::string::npos) << status.ErrorText();
        if (std::string(c.what) == "malformed file") {
            EXPECT_NE(status.ErrorText().find("bad.wav: not a RIFF file"), std::string::npos);
        }
    }
}

}  // namespace
