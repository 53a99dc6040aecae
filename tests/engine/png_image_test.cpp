// PNG images: decoded to the pixels they were written with; other formats, damaged
// data and oversized dimensions refused before any pixel buffer is made, naming the file;
// the row-by-row check refusing the same files.

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <string>
#include <vector>

#include "engine/render/png_image.h"

namespace {

using Bytes = std::vector<uint8_t>;

/// A PNG of `width` × `height` pixels whose bytes count up, written by the project's encoder.
Bytes WritePng(int width, int height) {
    // The product is taken in int before it is widened, so width × height × 4 must fit an int; 5 ×
    // 3 gives 60 bytes, four to a pixel.
    Bytes pixels(static_cast<size_t>(width * height * 4));
    // The cast wraps modulo 256: byte 36 is 252 and byte 37 is 3. The decoding test recomputes
    // this formula, so both places must change together.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
    Bytes out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            // A lambda without captures converts to the plain function pointer the encoder takes,
            // so the output vector arrives through `context`. Appending keeps the result whole
            // even if the encoder delivers it in several pieces.
            auto* bytes = static_cast<Bytes*>(context);
            bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

// The CRC-32 that PNG chunks carry, worked out bit by bit without a table: the register starts as
// all ones and is inverted at the end.
uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1u) ? 0xEDB88320u : 0u);
    }
    return ~crc;
}

// PNG stores its integers most significant byte first: 8193 (0x2001) becomes 00 00 20 01.
void PutBig32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

/// `png` with the header claiming other dimensions, its checksum made good again.
Bytes WithDimensions(Bytes png, uint32_t width, uint32_t height) {
    // The 8-byte signature and the 4-byte chunk length put the header's type at 12. Width is at
    // 16, height at 20, and five more bytes of settings lead to the checksum at 29.
    constexpr size_t kHeaderType = 12, kHeaderData = 16, kHeaderCrc = 29;
    PutBig32(&png[kHeaderData], width);
    PutBig32(&png[kHeaderData + 4], height);
    // The checksum covers type and data, 29 - 12 = 17 bytes, so it is computed after both
    // dimensions are in place. A stale one could get the file refused for its checksum instead of
    // its size.
    PutBig32(&png[kHeaderCrc], Crc32(&png[kHeaderType], kHeaderCrc - kHeaderType));
    return png;
}

TEST(PngImageTest, APngDecodesToThePixelsItWasWrittenWith) {
    const Bytes png = WritePng(5, 3);
    auto image = engine::DecodePng(png.data(), png.size(), "good.png");
    ASSERT_TRUE(image.Ok()) << image.ErrorText();
    EXPECT_EQ(image.Value().width, 5);
    EXPECT_EQ(image.Value().height, 3);
    ASSERT_EQ(image.Value().rgba.size(), 5u * 3u * 4u);
    for (size_t i = 0; i < image.Value().rgba.size(); ++i) ASSERT_EQ(image.Value().rgba[i], static_cast<uint8_t>(i * 7));
}

TEST(PngImageTest, OtherFormatsDamageAndOversizedImagesAreRefusedNamingTheFile) {
    const Bytes png = WritePng(16, 16);
    struct Case {
        const char* what;
        Bytes file;
        const char* fault;
    };
    // The cut of 20 bytes takes the 12-byte end chunk and 8 bytes of the chunk before it. 8193 is
    // one past the side limit, while 8192x4097 keeps to that limit and exceeds the pixel count.
    const Case cases[] = {
        {"empty file", {}, "bad.png: empty file"},
        {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'}, "bad.png: a JPEG image; textures must be PNG"},
        {"PNM", {'P', '5', '2', '\n', '2', '\n', '5', '2', '2', 0x0B}, "bad.png: a PNM image; textures must be PNG"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "bad.png: not a PNG image; textures must be PNG"},
        {"cut in its data", Bytes(png.begin(), png.end() - 20), "bad.png: damaged PNG data"},
        {"wider than the cap", WithDimensions(png, 8193, 16), "bad.png: 8193x16 is larger than 8192 pixels a side"},
        {"more pixels than the cap", WithDimensions(png, 8192, 4097),
         "bad.png: 8192x4097 has more than 16777216 pixels"},
        {"no width", WithDimensions(png, 0, 16), "bad.png: damaged PNG header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = engine::DecodePng(c.file.data(), c.file.size(), "bad.png");
        ASSERT_FALSE(image.Ok());
        // Searching backwards from position 0 can match just at the start, so this is a prefix
        // test; the message may go on after the expected words.
        EXPECT_EQ(image.ErrorText().rfind(c.fault, 0), 0u) << image.ErrorText();
        // The row-by-row check refuses the same files with the same words.
        const engine::Status checked = engine::CheckPng(c.file.data(), c.file.size(), "bad.png");
        ASSERT_FALSE(checked.Ok());
        EXPECT_EQ(checked.ErrorText(), image.ErrorText());
    }
}

TEST(PngImageTest, TheRowByRowCheckPassesWhatDecodesWhereverTheFileIsCut) {
    const Bytes png = WritePng(40, 30);
    EXPECT_TRUE(engine::CheckPng(png.data(), png.size(), "good.png").Ok());
    EXPECT_FALSE(engine::CheckPng(png.data(), png.size() / 2, "cut.png").Ok());
    for (size_t keep = 0; keep < png.size(); ++keep) {
        SCOPED_TRACE(keep);
        const auto decoded = engine::DecodePng(png.data(), keep, "cut.png");
        const engine::Status checked = engine::CheckPng(png.data(), keep, "cut.png");
        // The two functions are held to the same verdict at each length from 0 to one byte short
        // of the file, whichever verdict that is.
        ASSERT_EQ(checked.Ok(), decoded.Ok());
        if (!checked) {
            EXPECT_EQ(checked.ErrorText(), decoded.ErrorText());
        }
    }
}

}  // namespace
