/*
 * Decodes PNG data to RGBA8 through libspng. OpenPng does the checks that DecodePng and CheckPng
 * share: signature, header, dimensions and decoded size, all before a pixel buffer is allocated.
 * DecodePng then fills a whole picture, while CheckPng runs through the rows and keeps none.
 * LoadPng feeds a file's bytes to DecodePng, and LoadPngPicture adds a way to decode the same file
 * again after its pixels were dropped.
 */
#include "engine/render/png_image.h"

#include <spng.h>

#include <cstring>
#include <memory>

#include "engine/core/file_bytes.h"

namespace engine {
namespace {

// Bounds what metadata chunks (text, profiles) may make the decoder hold.
constexpr size_t kMaxChunkBytes = 4u * 1024u * 1024u;
constexpr size_t kMaxChunkCacheBytes = 8u * 1024u * 1024u;
// The largest width or height a PNG header can state.
constexpr uint32_t kPngMaxSide = 0x7FFFFFFFu;

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The size is compared first, so short data is not read past its end. The length comes from
// strlen, so a prefix cannot contain a zero byte.
bool StartsWith(const uint8_t* data, size_t size, const char* prefix) {
    const size_t length = std::strlen(prefix);
    return size >= length && std::memcmp(data, prefix, length) == 0;
}

/// The format another image file's signature shows, or "" when it is not known.
std::string OtherImageFormat(const uint8_t* data, size_t size) {
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return "JPEG";
    if (StartsWith(data, size, "GIF87a") || StartsWith(data, size, "GIF89a")) return "GIF";
    if (StartsWith(data, size, "BM")) return "BMP";
    if (size >= 2 && data[0] == 'P' && data[1] >= '1' && data[1] <= '7') return "PNM";
    // RIFF also holds other formats, such as WAV sound, so the type at bytes 8 to 11 must match
    // too; hence at least 12 bytes.
    if (size >= 12 && StartsWith(data, size, "RIFF") && std::memcmp(data + 8, "WEBP", 4) == 0) return "WebP";
    if (StartsWith(data, size, "II*") || StartsWith(data, size, "MM")) return "TIFF";
    if (StartsWith(data, size, "8BPS")) return "PSD";
    if (StartsWith(data, size, "#?RADIANCE") || StartsWith(data, size, "#?RGBE")) return "HDR";
    if (StartsWith(data, size, "qoif")) return "QOI";
    return {};
}

struct FreeContext {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

}  // namespace

namespace {

using PngContext = std::unique_ptr<spng_ctx, FreeContext>;

// The decoder reads from the caller's bytes without copying them, so those must outlive this
// object.
struct OpenedPng {
    PngContext context;
    spng_ihdr header{};
    size_t decodedSize = 0;  // as RGBA8
};

// The decoder set on `data`, its header read and checked against our limits.
Result<OpenedPng> OpenPng(const uint8_t* data, size_t size, const std::string& file) {
    auto fail = [&file](const std::string& what) { return Error{file + ": " + what}; };
    if (size == 0) return fail("empty file");
    // Other signatures are looked up only after this test fails, to give a more helpful message.
    if (size < sizeof kPngSignature || std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0) {
        const std::string format = OtherImageFormat(data, size);
        if (!format.empty()) return fail("a " + format + " image; textures must be PNG");
        return fail("not a PNG image; textures must be PNG");
    }
    OpenedPng opened{PngContext(spng_ctx_new(0))};
    if (!opened.context) return fail("out of memory for the PNG decoder");
    spng_ctx* png = opened.context.get();
    // Our own limits are checked below, with a message that gives the size.
    spng_set_image_limits(png, kPngMaxSide, kPngMaxSide);
    // Must be set before the header is read, since chunks are read from then on.
    spng_set_chunk_limits(png, kMaxChunkBytes, kMaxChunkCacheBytes);
    if (int error = spng_set_png_buffer(png, data, size)) return fail(std::string("cannot read the PNG: ") + spng_strerror(error));
    spng_ihdr& header = opened.header;
    if (int error = spng_get_ihdr(png, &header)) return fail(std::string("damaged PNG header: ") + spng_strerror(error));
    const std::string dimensions = std::to_string(header.width) + "x" + std::to_string(header.height);
    if (header.width > kMaxImageSide || header.height > kMaxImageSide)
        return fail(dimensions + " is larger than " + std::to_string(kMaxImageSide) + " pixels a side");
    // Needed besides the side limit: 8192x8192 passes that but has four times the pixels allowed,
    // while 8192x2048 just fits. The product is taken in 64 bits so that it cannot wrap.
    if (uint64_t{header.width} * header.height > kMaxImagePixels)
        return fail(dimensions + " has more than " + std::to_string(kMaxImagePixels) + " pixels");
    if (int error = spng_decoded_image_size(png, SPNG_FMT_RGBA8, &opened.decodedSize))
        return fail(std::string("cannot decode the PNG: ") + spng_strerror(error));
    // Four bytes a pixel, so 100x50 must give 20000. CheckPng relies on this when it divides by
    // the height to get the size of a row.
    if (opened.decodedSize != uint64_t{header.width} * header.height * 4u)
        return fail("unexpected decoded size for " + dimensions);
    return opened;
}

}  // namespace

Result<PngImage> DecodePng(const uint8_t* data, size_t size, const std::string& file) {
    auto opened = OpenPng(data, size, file);
    if (!opened) return Error{opened.ErrorText()};
    OpenedPng& png = opened.Value();
    PngImage image;
    image.width = static_cast<int>(png.header.width);
    image.height = static_cast<int>(png.header.height);
    image.rgba.resize(png.decodedSize);
    // SPNG_DECODE_TRNS applies the transparency chunk; without it, images that keep their
    // transparency there would come out opaque.
    if (int error = spng_decode_image(png.context.get(), image.rgba.data(), image.rgba.size(), SPNG_FMT_RGBA8,
                                      SPNG_DECODE_TRNS))
        return Error{file + ": damaged PNG data: " + spng_strerror(error)};
    return image;
}

Status CheckPng(const uint8_t* data, size_t size, const std::string& file) {
    auto opened = OpenPng(data, size, file);
    if (!opened) return Error{opened.ErrorText()};
    spng_ctx* png = opened.Value().context.get();
    auto damaged = [&file](int error) { return Error{file + ": damaged PNG data: " + spng_strerror(error)}; };
    // With the progressive flag this call only prepares decoding, so it takes no output buffer;
    // the rows are fetched below.
    if (int error = spng_decode_image(png, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
        return damaged(error);
    // One row at a time: what a full decode would find, without holding the picture.
    std::vector<uint8_t> row(opened.Value().decodedSize / opened.Value().header.height);
    int error = 0;
    // Each row overwrites the last. The final row returns SPNG_EOI instead of 0, so that code
    // means success and any other one is damage.
    while ((error = spng_decode_row(png, row.data(), row.size())) == 0) {
    }
    if (error != SPNG_EOI) return damaged(error);
    return {};
}

Result<PngImage> LoadPng(const std::filesystem::path& file) {
    // The size limit applies to the file's compressed bytes; the limits on dimensions come later,
    // in OpenPng.
    auto bytes = ReadFileBytes(file, kMaxPngFileBytes, "an image");
    if (!bytes) return Error{bytes.ErrorText()};
    return DecodePng(bytes.Value().data(), bytes.Value().size(), file.string());
}

Result<PngPicture> LoadPngPicture(const std::filesystem::path& file) {
    auto image = LoadPng(file);
    if (!image) return Error{image.ErrorText()};
    const int width = image->width;
    const int height = image->height;
    auto source = std::make_shared<BufferSource<uint8_t>>();
    source->name = "Texture " + file.string();
    // Captures copies, since the source outlives this call and may decode much later.
    source->decode = [file, width, height]() -> Result<std::vector<uint8_t>> {
        auto again = LoadPng(file);
        if (!again) return Error{again.ErrorText()};
        // The width and height given out with the picture stay fixed, so new pixels must match
        // them: a file changed from 64x64 to 128x128 would give 65536 bytes where 16384 are
        // expected.
        if (again->width != width || again->height != height)
            return Error{"no longer " + std::to_string(width) + "x" + std::to_string(height)};
        return std::move(again->rgba);
    };
    // 255 in all four channels is opaque white.
    source->blank = 255;
    source->blankText = "its pixels read as white";
    return PngPicture{width, height, ReleasableBuffer<uint8_t>(std::move(image->rgba), std::move(source))};
}

}  // namespace engine
