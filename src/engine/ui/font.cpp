#include "engine/ui/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

constexpr char32_t kBlockSize = 128;
constexpr int kMaxPixelSize = 160;  // an atlas of Latin-1 at this size still fits 4096²
constexpr size_t kMaxAtlases = 8;

char32_t BlockOf(char32_t codepoint) { return codepoint - codepoint % kBlockSize; }

}  // namespace

FontAtlas::FontAtlas(const Font& font, int pixelSize) : m_font(font), m_pixelSize(pixelSize) {
    m_blocks = {0, 0x80};  // ASCII and Latin-1
    Bake();
}

const FontAtlas::Glyph* FontAtlas::Find(char32_t codepoint) {
    if (auto it = m_glyphs.find(codepoint); it != m_glyphs.end()) return &it->second;
    const char32_t block = BlockOf(codepoint);
    if (m_blocks.count(block) || !m_font.HasGlyph(codepoint)) return nullptr;
    m_blocks.insert(block);
    Bake();
    auto it = m_glyphs.find(codepoint);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

void FontAtlas::Bake() {
    // Only code points the font has a glyph for: the rest would all pack the same
    // "missing" box.
    std::vector<std::vector<int>> codepoints;
    for (char32_t block : m_blocks) {
        std::vector<int> present;
        for (char32_t c = block; c < block + kBlockSize; ++c)
            if (c >= 32 && m_font.HasGlyph(c)) present.push_back(static_cast<int>(c));
        if (!present.empty()) codepoints.push_back(std::move(present));
    }

    std::vector<unsigned char> coverage;
    std::vector<std::vector<stbtt_packedchar>> packed;
    int side = 256;
    for (;; side *= 2) {
        coverage.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
        packed.assign(codepoints.size(), {});
        std::vector<stbtt_pack_range> ranges(codepoints.size());
        for (size_t i = 0; i < codepoints.size(); ++i) {
            packed[i].resize(codepoints[i].size());
            ranges[i] = {};
            ranges[i].font_size = STBTT_POINT_SIZE(static_cast<float>(m_pixelSize));
            ranges[i].array_of_unicode_codepoints = codepoints[i].data();
            ranges[i].num_chars = static_cast<int>(codepoints[i].size());
            ranges[i].chardata_for_range = packed[i].data();
        }
        stbtt_pack_context context;
        if (!stbtt_PackBegin(&context, coverage.data(), side, side, 0, 1, nullptr)) return;
        const int fitted = ranges.empty() ? 1
                                          : stbtt_PackFontRanges(&context, m_font.Data(), 0, ranges.data(),
                                                                 static_cast<int>(ranges.size()));
        stbtt_PackEnd(&context);
        // At the largest side whatever did not fit stays empty (zero-sized glyphs).
        if (fitted || side >= 4096) break;
    }

    m_glyphs.clear();
    const float inverse = 1.0f / static_cast<float>(side);
    for (size_t i = 0; i < codepoints.size(); ++i)
        for (size_t j = 0; j < codepoints[i].size(); ++j) {
            const stbtt_packedchar& c = packed[i][j];
            Glyph glyph;
            glyph.offsetMin = {c.xoff, c.yoff};
            glyph.offsetMax = {c.xoff2, c.yoff2};
            glyph.uvMin = Vec2{c.x0, c.y0} * inverse;
            glyph.uvMax = Vec2{c.x1, c.y1} * inverse;
            glyph.advance = c.xadvance;
            m_glyphs[static_cast<char32_t>(codepoints[i][j])] = glyph;
        }

    UiTexture& texture = *m_texture;
    texture.width = side;
    texture.height = side;
    texture.coverage = std::move(coverage);
    ++texture.version;
}

Result<std::shared_ptr<Font>> Font::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error{"cannot open the file"};
    std::shared_ptr<Font> font(new Font());
    font->m_data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return Error{"cannot read the file"};
    // The smallest font has an offset table and a few table records.
    if (font->m_data.size() < 64) return Error{"not a TrueType font"};
    const int offset = stbtt_GetFontOffsetForIndex(font->m_data.data(), 0);
    font->m_info = std::make_unique<stbtt_fontinfo>();
    if (offset < 0 || static_cast<size_t>(offset) >= font->m_data.size() ||
        !stbtt_InitFont(font->m_info.get(), font->m_data.data(), offset))
        return Error{"not a TrueType font"};
    return font;
}

Font::~Font() = default;

const unsigned char* Font::Data() const { return m_data.data(); }

float Font::ScaleFor(float size) const { return stbtt_ScaleForMappingEmToPixels(m_info.get(), size); }

Font::LineMetrics Font::Metrics(float size) const {
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(m_info.get(), &ascent, &descent, &lineGap);
    const float scale = ScaleFor(size);
    return {static_cast<float>(ascent) * scale, static_cast<float>(descent) * scale,
            static_cast<float>(lineGap) * scale};
}

float Font::Advance(char32_t codepoint, float size) const {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(m_info.get(), static_cast<int>(codepoint), &advance, &bearing);
    return static_cast<float>(advance) * ScaleFor(size);
}

float Font::Kerning(char32_t left, char32_t right, float size) const {
    return static_cast<float>(stbtt_GetCodepointKernAdvance(m_info.get(), static_cast<int>(left),
                                                            static_cast<int>(right))) *
           ScaleFor(size);
}

bool Font::HasGlyph(char32_t codepoint) const {
    return codepoint <= 0x10FFFF && stbtt_FindGlyphIndex(m_info.get(), static_cast<int>(codepoint)) != 0;
}

FontAtlas& Font::AtlasFor(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    auto it = m_atlases.find(pixelSize);
    if (it == m_atlases.end()) {
        if (m_atlases.size() >= kMaxAtlases) {
            auto oldest = std::min_element(m_atlases.begin(), m_atlases.end(), [](const auto& a, const auto& b) {
                return a.second.lastUse < b.second.lastUse;
            });
            m_atlases.erase(oldest);
        }
        it = m_atlases.emplace(pixelSize, CachedAtlas{std::make_unique<FontAtlas>(*this, pixelSize), 0}).first;
    }
    it->second.lastUse = ++m_uses;
    return *it->second.atlas;
}

}  // namespace engine
