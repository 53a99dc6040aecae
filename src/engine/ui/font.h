#pragma once
// A TrueType font, with glyph atlases baked per pixel size. In memory it keeps what text
// layout reads (character map, metrics, kerning) and the outlines of the blocks of 128
// code points its atlases have drawn from; the file is read again when an atlas needs
// another block. An atlas holds the glyphs text has shown at its size, in one
// single-channel texture packed in shelves and no larger than what it holds; it is
// rebuilt (version bumped) when text needs a glyph it lacks.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/result.h"
#include "engine/math/types.h"
#include "engine/ui/ui_draw_list.h"

struct stbtt_fontinfo;

namespace engine {

class Font;

class FontAtlas {
public:
    struct Glyph {
        /// The glyph's box relative to the pen on the baseline, in pixels, y down.
        Vec2 offsetMin{0.0f};
        Vec2 offsetMax{0.0f};
        Vec2 uvMin{0.0f};
        Vec2 uvMax{0.0f};
        float advance = 0.0f;
    };

    FontAtlas(Font& font, int pixelSize);
    int PixelSize() const { return m_pixelSize; }
    /// One coverage byte a pixel (UiTexture::coverage), for UiQuad::alphaOnly.
    const std::shared_ptr<UiTexture>& Texture() const { return m_texture; }
    /// The glyph of `codepoint`, baking it first if needed; nullptr when the font has
    /// no glyph for it.
    const Glyph* Find(char32_t codepoint);
    /// Bakes, at once, every glyph of `text` the atlas lacks: one rebuild for a text.
    void Include(const std::u32string& text);

private:
    struct Placed;
    bool Add(char32_t codepoint);
    void Bake();
    std::vector<Placed> Measure(float scale) const;
    static std::pair<int, int> Pack(std::vector<Placed>& placed);

    Font& m_font;
    int m_pixelSize;
    std::set<char32_t> m_codepoints;  // baked, each one the font has
    std::unordered_map<char32_t, Glyph> m_glyphs;
    std::shared_ptr<UiTexture> m_texture = std::make_shared<UiTexture>();
};

class Font {
public:
    /// Reads and checks a font file (the first face of a collection).
    static Result<std::shared_ptr<Font>> Load(const std::filesystem::path& file);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    struct LineMetrics {
        float ascent = 0.0f;   // above the baseline, positive
        float descent = 0.0f;  // below the baseline, negative
        float lineGap = 0.0f;
    };

    /// Sizes are em sizes in pixels (or in any unit: the metrics come out in it).
    LineMetrics Metrics(float size) const;
    float Advance(char32_t codepoint, float size) const;
    float Kerning(char32_t left, char32_t right, float size) const;
    bool HasGlyph(char32_t codepoint) const;

    /// The atlas baked at `pixelSize` (clamped to 1..256). Only a few sizes are kept:
    /// the least recently used goes when a new one is needed.
    FontAtlas& AtlasFor(int pixelSize);

    // Atlas side: glyphs by index, at a scale from ScaleFor (pixels per font unit).
    float ScaleFor(float size) const;
    int GlyphIndex(char32_t codepoint) const;  // 0: the font has none
    void GlyphBox(int glyph, float scale, int& x0, int& y0, int& x1, int& y1) const;
    float GlyphAdvance(int glyph, float scale) const;
    /// Draws the glyph's coverage into `out` (a box of `width` × `height`, rows `stride` apart).
    void Render(int glyph, float scale, unsigned char* out, int width, int height, int stride) const;
    /// Makes the outlines of a block of code points (its first) available, reading the
    /// file again for them; an error is logged once when it cannot be read.
    void KeepOutlinesOf(char32_t block);
    /// Bytes of the face held in memory.
    size_t HeldBytes() const { return m_data.size(); }
    /// Atlas rebuilds so far, of every size: a layout that saw it change may hold
    /// texture coordinates of an atlas as it was before.
    uint64_t Bakes() const { return m_bakes; }

private:
    friend class FontAtlas;
    Font() = default;
    void CutTo(const std::vector<unsigned char>& file);

    std::filesystem::path m_file;
    size_t m_fileBytes = 0;
    std::set<char32_t> m_outlineBlocks;  // first code point of each block whose outlines are held
    bool m_whole = false;                // a face that could not be cut: all of it is held
    std::vector<unsigned char> m_data;
    std::unique_ptr<stbtt_fontinfo> m_info;
    struct CachedAtlas {
        std::unique_ptr<FontAtlas> atlas;
        uint64_t lastUse = 0;
    };
    std::map<int, CachedAtlas> m_atlases;
    uint64_t m_uses = 0;
    uint64_t m_bakes = 0;
};

}  // namespace engine
