#pragma once
// What the UI hands the renderer each frame: textured, coloured quads in window
// pixels (origin top-left), in drawing order (back to front). The UI builds it;
// the renderer uploads textures (cached by pointer and version) and draws it.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/releasable_buffer.h"
#include "engine/math/types.h"

namespace engine {

/// Pixels on the CPU side, rows top to bottom: RGBA8 in `rgba`, or (glyph atlases) one
/// coverage byte a pixel in `coverage`, drawn as white with that alpha at a quarter of
/// the memory. The RGBA pixels of a sprite read from a file are dropped once on the GPU
/// and decoded from the file again when next read; pixels made in code stay.
/// Bump `version` after a change.
struct UiTexture {
    int width = 0;
    int height = 0;
    ReleasableBuffer<uint8_t> rgba;
    std::vector<uint8_t> coverage;
    uint64_t version = 1;
};

struct UiQuad {
    Vec2 corners[4];  // top-left, top-right, bottom-right, bottom-left, in pixels
    Vec2 uv[4];
    Color color{1.0f};
    /// nullptr: a plain coloured quad.
    std::shared_ptr<const UiTexture> texture;
    /// Texture holds coverage in its alpha only (glyph atlases): colour × alpha.
    bool alphaOnly = false;
};

struct UiDrawList {
    int width = 0;   // window size the quads were laid out for
    int height = 0;
    std::vector<UiQuad> quads;
    void Clear() { quads.clear(); }
};

}  // namespace engine
