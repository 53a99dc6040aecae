/*
 * Turns an Ogg Vorbis file held in memory into interleaved 16-bit samples. DecodeOggVorbis first
 * walks the pages, then opens libvorbisfile on callbacks that read the same bytes, checks format
 * and claimed length, and appends decoded blocks until the stream ends. The first problem found at
 * any stage ends the work with an error, and no partial sound is returned.
 */
#include "engine/audio/ogg_vorbis.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace engine {
namespace {

constexpr long kMinSampleRate = 1000;
constexpr long kMaxSampleRate = 384000;
// A sample buffer is made for the claimed length only up to this many samples per byte
// of the file (far above what Vorbis reaches on real sound); past it, the buffer grows
// as samples really come, so a lying length costs nothing.
constexpr int64_t kTrustedSamplesPerByte = 32;

// ---------------------------------------------------------------------------------
// Ogg framing. The decoder skips damaged pages and stops quietly at a cut, so the
// pages are checked here first: a damaged asset is refused, not half played.

constexpr size_t kOggHeaderBytes = 27;
constexpr uint8_t kOggEndOfStream = 0x04;

// Each byte is widened before its shift, so a high top byte cannot run into the sign of an int.
// Bytes 01 02 00 00 give 513 on any host.
uint32_t LittleEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Entry i is what the checksum register becomes after byte i is shifted through it, highest bit
// first. For i = 1 the bit reaches the top after seven shifts, and the eighth turns it into
// 0x04C11DB7. The table is built at compile time.
struct OggCrcTable {
    uint32_t entries[256];
    constexpr OggCrcTable() : entries() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t value = i << 24;
            for (int bit = 0; bit < 8; ++bit) value = (value << 1) ^ ((value & 0x80000000u) ? 0x04C11DB7u : 0u);
            entries[i] = value;
        }
    }
};
constexpr OggCrcTable kOggCrc;

/// The page checksum: CRC-32 (polynomial 0x04C11DB7, not reflected) with the checksum
/// field counted as zero.
uint32_t OggPageCrc(const uint8_t* page, size_t size) {
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        // Bytes 22 to 25 hold the stored checksum itself, which was computed while they were zero.
        const uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];
        crc = (crc << 8) ^ kOggCrc.entries[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

/// Walks every page; returns "" or what is wrong with the framing.
std::string CheckOggPages(const std::vector<uint8_t>& bytes) {
    const size_t size = bytes.size();
    const uint8_t* data = bytes.data();
    if (size == 0) return "empty file";
    if (size < 4 || std::memcmp(data, "OggS", 4) != 0) return "not an Ogg file";
    uint32_t firstSerial = 0;
    bool ended = false;
    for (size_t pos = 0; pos < size;) {
        const std::string at = " at byte " + std::to_string(pos);
        // Sizes are compared by subtracting from what remains: pos is below size here, so this
        // cannot wrap.
        if (size - pos < kOggHeaderBytes) return "truncated: page header" + at + " is cut short";
        if (std::memcmp(data + pos, "OggS", 4) != 0) return "no Ogg page" + at;
        if (data[pos + 4] != 0) return "page" + at + " has unsupported version " + std::to_string(data[pos + 4]);
        const size_t segments = data[pos + 26];
        if (size - pos - kOggHeaderBytes < segments) return "truncated: page" + at + " is cut short";
        size_t body = 0;
        // The body length is the sum of the segment table: two segments of 255 and 10 bytes give
        // 265, and a page of 27 + 2 + 265 = 294 bytes.
        for (size_t i = 0; i < segments; ++i) body += data[pos + kOggHeaderBytes + i];
        const size_t pageSize = kOggHeaderBytes + segments + body;
        // Must come before the checksum, which reads the whole page.
        if (size - pos < pageSize)
            return "truncated: page" + at + " needs " + std::to_string(pageSize) + " bytes, only " +
                   std::to_string(size - pos) + " remain";
        if (OggPageCrc(data + pos, pageSize) != LittleEndian32(data + pos + 22))
            return "damaged: page" + at + " fails its checksum";
        const uint32_t serial = LittleEndian32(data + pos + 14);
        if (pos == 0) firstSerial = serial;
        // Only the stream that opens the file counts; an end mark on a page with another serial
        // number does not.
        if (serial == firstSerial && (data[pos + 5] & kOggEndOfStream)) ended = true;
        pos += pageSize;
    }
    // A file cut exactly between two pages passes every check in the loop; only the missing end
    // mark gives it away.
    if (!ended) return "truncated: the stream has no last page";
    return {};
}

// ---------------------------------------------------------------------------------
// The decoder reads the bytes through these callbacks.

struct MemorySource {
    const uint8_t* data;
    size_t size;
    size_t position;
};

// Follows fread: only whole items are copied and their number is returned, 0 at the end. With 10
// bytes left, a request for 5 items of 4 bytes copies 2 items and moves on by 8 bytes. The
// position never passes the size, so the subtraction cannot wrap.
size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
    auto& memory = *static_cast<MemorySource*>(source);
    if (size == 0 || count == 0) return 0;
    const size_t items = std::min(count, (memory.size - memory.position) / size);
    std::memcpy(out, memory.data + memory.position, items * size);
    memory.position += items * size;
    return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto& memory = *static_cast<MemorySource*>(source);
    const size_t base = whence == SEEK_CUR ? memory.position : whence == SEEK_END ? memory.size : 0;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    // Checked without forming base + offset, which could overflow.
    if (offset < 0 ? static_cast<uint64_t>(-(offset + 1)) >= base : static_cast<uint64_t>(offset) > memory.size - base)
        return -1;
    // Negating offset + 1 instead of offset keeps the smallest 64-bit value from overflowing. From
    // base 10, offset -3 gives 10 - 2 - 1 = 7. A refused seek leaves the position as it was.
    memory.position = offset < 0 ? base - static_cast<size_t>(-(offset + 1)) - 1 : base + static_cast<size_t>(offset);
    return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->position); }

std::string VorbisErrorText(long error) {
    switch (error) {
        case OV_EREAD: return "the Vorbis data cannot be read";
        case OV_EFAULT: return "the Vorbis decoder failed";
        case OV_EIMPL: return "uses a Vorbis feature the decoder lacks";
        case OV_EINVAL: return "invalid Vorbis stream";
        case OV_ENOTVORBIS: return "not a Vorbis stream";
        case OV_EBADHEADER: return "invalid Vorbis header";
        case OV_EVERSION: return "unsupported Vorbis version";
        case OV_ENOTAUDIO: return "not an audio stream";
        case OV_EBADPACKET: return "invalid Vorbis packet";
        case OV_EBADLINK: return "invalid link in a chained stream";
        case OV_ENOSEEK: return "the stream cannot be searched";
        case OV_HOLE: return "a hole in the Vorbis data";
        default: return "Vorbis decoder error " + std::to_string(error);
    }
}

// The OggVorbis_File lives on the stack, so the deleter clears its contents and does not free the
// object.
struct CloseVorbis {
    void operator()(OggVorbis_File* file) const { ov_clear(file); }
};

/// What is wrong with a link's format, or "".
std::string CheckFormat(const vorbis_info* info) {
    if (!info) return "no Vorbis stream information";
    // The decoder later divides by the channel count and the rate, so neither may be zero past
    // this function.
    if (info->channels <= 0) return "zero channels";
    if (info->channels > 2) return std::to_string(info->channels) + " channels (only mono and stereo)";
    if (info->rate < kMinSampleRate || info->rate > kMaxSampleRate)
        return "sample rate " + std::to_string(info->rate) + " Hz is out of range";
    return {};
}

}  // namespace

Result<DecodedSound> DecodeOggVorbis(const std::vector<uint8_t>& bytes, const std::string& file) {
    auto fail = [&file](const std::string& what) { return Error{file + ": " + what}; };
    if (std::string problem = CheckOggPages(bytes); !problem.empty()) return fail(problem);

    // The decoder keeps a pointer to this object, so it is declared before the guard that calls
    // ov_clear and outlives it.
    MemorySource source{bytes.data(), bytes.size(), 0};
    OggVorbis_File vorbis;
    // A failed open releases what it made itself.
    if (const int opened = ov_open_callbacks(&source, &vorbis, nullptr, 0, {ReadMemory, SeekMemory, nullptr, TellMemory});
        opened < 0)
        return fail(VorbisErrorText(opened));
    const std::unique_ptr<OggVorbis_File, CloseVorbis> open(&vorbis);
    const vorbis_info* info = ov_info(&vorbis, -1);
    if (std::string problem = CheckFormat(info); !problem.empty()) return fail(problem);
    const int channels = info->channels;
    const long rate = info->rate;

    // Counts samples over all channels, while ov_pcm_total counts frames. Stereo at 48000 Hz
    // allows 57,600,000 samples, or 28,800,000 frames.
    const int64_t maxSamples = int64_t{kMaxOggClipSeconds} * rate * channels;
    const ogg_int64_t claimed = ov_pcm_total(&vorbis, -1);
    if (claimed < 0) return fail("the stream has no valid length");
    if (claimed > maxSamples / channels)
        return fail("claims " + std::to_string(claimed / rate) + " s of sound, more than the " +
                    std::to_string(kMaxOggClipSeconds) + " s a clip may hold");

    std::vector<int16_t> samples;
    const int64_t trusted = static_cast<int64_t>(bytes.size()) * kTrustedSamplesPerByte;
    // A claim of 10 s of stereo at 48000 Hz is 960,000 samples. A file of 100,000 bytes gets all
    // of that reserved, one of 1,000 bytes only 32,000.
    samples.reserve(static_cast<size_t>(std::min<int64_t>(claimed * channels, trusted)));

    char buffer[16384];
    int link = -1;
    for (;;) {
        int current = 0;
        const long got = ov_read(&vorbis, buffer, sizeof buffer, 0, 2, 1, &current);
        if (got == 0) break;
        // A hole in the data also ends here, though libvorbisfile could read on past it.
        if (got < 0)
            return fail("damaged Vorbis data after " + std::to_string(samples.size() / static_cast<size_t>(channels)) + " frames (" +
                        VorbisErrorText(got) + ")");
        // `link` starts at -1, so the first block is checked too. All links share one buffer with
        // one rate and channel count, so a differing link would play wrongly.
        if (current != link) {
            const vorbis_info* linkInfo = ov_info(&vorbis, current);
            if (!linkInfo || linkInfo->channels != channels || linkInfo->rate != rate)
                return fail("chained stream " + std::to_string(current) + " changes the channels or the rate");
            link = current;
        }
        // `got` is in bytes: 4096 bytes are 2048 samples, or 1024 stereo frames.
        const size_t count = static_cast<size_t>(got) / 2;
        // Tested before appending, because the length claimed earlier does not bound what is
        // really decoded.
        if (static_cast<int64_t>(samples.size() + count) > maxSamples)
            return fail("decodes to more than the " + std::to_string(kMaxOggClipSeconds) + " s a clip may hold");
        // Little-endian, signed 16-bit, as asked of ov_read.
        for (size_t i = 0; i < count; ++i) {
            // Going through uint8_t stops a negative char from spreading its sign over the other
            // byte: FE FF becomes 0xFFFE, which is -2.
            const auto low = static_cast<uint8_t>(buffer[2 * i]);
            const auto high = static_cast<uint8_t>(buffer[2 * i + 1]);
            samples.push_back(static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8))));
        }
    }
    return DecodedSound{static_cast<int>(rate), channels, std::move(samples)};
}

}  // namespace engine
