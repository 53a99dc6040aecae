// Texture images: any bytes decode to a PNG within the size caps or are refused
// naming the file, and the row-by-row check agrees.

#include "engine/render/png_image.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto image = engine::DecodePng(data, size, "textures/fuzz.png");
    // The row-by-row check passes exactly what decodes.
    fuzz::Require(engine::CheckPng(data, size, "textures/fuzz.png").Ok() == image.Ok());
    if (!image) {
        fuzz::Require(image.ErrorText().starts_with("textures/fuzz.png: "));
        return 0;
    }
    const engine::PngImage& png = image.Value();
    fuzz::Require(png.width > 0 && png.height > 0 && static_cast<uint32_t>(png.width) <= engine::kMaxImageSide &&
                  static_cast<uint32_t>(png.height) <= engine::kMaxImageSide &&
                  png.rgba.size() == static_cast<size_t>(png.width) * static_cast<size_t>(png.height) * 4u);
    return 0;
}
