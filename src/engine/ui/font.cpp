#include "engine/ui/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/ui/outline_subset.h"

namespace engine {
namespace {

constexpr char32_t kBlockSize = 128;
constexpr int kMaxPixelSize = 160;  // an atlas of all of Latin-1 at this size still fits 4096 rows
constexpr size_t kMaxAtlases = 8;
constexpr int kAtlasLimit = 4096;  // the largest side of a texture every GLES 3 device takes
constexpr int kPadding = 1;        // empty pixels between glyphs, so sampling does not bleed
constexpr std::streamoff kMaxFileBytes = 64 << 20;  // far above any face a game ships

char32_t BlockOf(char32_t codepoint) { return codepoint - codepoint % kBlockSize; }

}  // namespace

FontAtlas::FontAtlas(Font& font, int pixelSize) : m_font(font), m_pixelSize(pixelSize) { Bake(); }

const FontAtlas::Glyph* FontAtlas::Find(char32_t codepoint) {
    if (auto it = m_glyphs.find(codepoint); it != m_glyphs.end()) return &it->second;
    if (!Add(codepoint)) return nullptr;
    Bake();
    auto it = m_glyphs.find(codepoint);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

void FontAtlas::Include(const std::u32string& text) {
    bool added = false;
    for (char32_t c : text)
        if (!m_glyphs.count(c)) added = Add(c) || added;
    if (added) Bake();
}

// Takes in a code point the font has and the atlas lacks; false for any other.
bool FontAtlas::Add(char32_t codepoint) {
    if (codepoint < 32 || !m_font.HasGlyph(codepoint) || !m_codepoints.insert(codepoint).second) return false;
    m_font.KeepOutlinesOf(BlockOf(codepoint));
    return true;
}

// One glyph to place in the atlas: its box about the pen at the baseline, in pixels.
struct FontAtlas::Placed {
    char32_t codepoint = 0;
    int glyph = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int x = -1, y = -1;  // top-left in the atlas; -1: not placed (empty, or no room)
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
};

void FontAtlas::Bake() {
    ++m_font.m_bakes;
    const float scale = m_font.ScaleFor(static_cast<float>(m_pixelSize));
    std::vector<Placed> placed = Measure(scale);
    const auto [width, height] = Pack(placed);
    const Vec2 size{static_cast<float>(width), static_cast<float>(height)};

    std::vector<unsigned char> coverage(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    m_glyphs.clear();
    for (const Placed& p : placed) {
        Glyph glyph;
        glyph.advance = m_font.GlyphAdvance(p.glyph, scale);
        if (p.x >= 0) {
            m_font.Render(p.glyph, scale, coverage.data() + static_cast<size_t>(p.y) * width + p.x, p.Width(),
                          p.Height(), width);
            glyph.offsetMin = {static_cast<float>(p.x0), static_cast<float>(p.y0)};
            glyph.offsetMax = {static_cast<float>(p.x1), static_cast<float>(p.y1)};
            glyph.uvMin = Vec2{static_cast<float>(p.x), static_cast<float>(p.y)} / size;
            glyph.uvMax = Vec2{static_cast<float>(p.x + p.Width()), static_cast<float>(p.y + p.Height())} / size;
        }
        m_glyphs[p.codepoint] = glyph;
    }

    UiTexture& texture = *m_texture;
    texture.width = width;
    texture.height = height;
    texture.coverage = std::move(coverage);
    ++texture.version;
}

// The glyphs text has shown, with their boxes at `scale`.
std::vector<FontAtlas::Placed> FontAtlas::Measure(float scale) const {
    std::vector<Placed> placed;
    placed.reserve(m_codepoints.size());
    for (char32_t c : m_codepoints) {
        Placed p;
        p.codepoint = c;
        p.glyph = m_font.GlyphIndex(c);
        m_font.GlyphBox(p.glyph, scale, p.x0, p.y0, p.x1, p.y1);
        placed.push_back(p);
    }
    return placed;
}

// Shelves of glyphs, tallest first, in a width near the square root of their area:
// the texture is as large as what it holds, not the next power of two. Returns the
// atlas's width and height; a glyph that would not fit kAtlasLimit rows is left unplaced.
std::pair<int, int> FontAtlas::Pack(std::vector<Placed>& placed) {
    std::vector<Placed*> order;
    size_t area = 0;
    int widest = 1;
    for (Placed& p : placed)
        if (p.Width() > 0 && p.Height() > 0) {
            order.push_back(&p);
            area += static_cast<size_t>(p.Width() + kPadding) * static_cast<size_t>(p.Height() + kPadding);
            widest = std::max(widest, p.Width() + 2 * kPadding);
        }
    std::stable_sort(order.begin(), order.end(), [](const Placed* a, const Placed* b) {
        return a->Height() != b->Height() ? a->Height() > b->Height() : a->Width() > b->Width();
    });
    int width = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area))));
    width = std::min(std::max(width, widest), kAtlasLimit);
    width = (width + 3) / 4 * 4;
    int x = kPadding, y = kPadding, shelf = 0;
    for (Placed* p : order) {
        if (x + p->Width() + kPadding > width) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        if (y + p->Height() + kPadding > kAtlasLimit || p->Width() + 2 * kPadding > width) continue;
        p->x = x;
        p->y = y;
        x += p->Width() + kPadding;
        shelf = std::max(shelf, p->Height());
    }
    return {width, y + shelf + kPadding};
}

namespace {

// The whole file, read to its exact size: grown as it is read, the buffer would end
// up a third larger.
Result<std::vector<unsigned char>> ReadFontFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return Error{"cannot open the file"};
    const std::streamoff size = in.tellg();
    if (size < 0) return Error{"cannot read the file"};
    if (size > kMaxFileBytes) return Error{"a file of " + std::to_string(size) + " bytes is too large for a font"};
    // The smallest font has an offset table and a few table records.
    if (size < 64) return Error{"not a TrueType font"};
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return Error{"cannot read the file"};
    return bytes;
}

bool InitFace(stbtt_fontinfo& info, const std::vector<unsigned char>& bytes) {
    const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), 0);
    return offset >= 0 && static_cast<size_t>(offset) < bytes.size() && stbtt_InitFont(&info, bytes.data(), offset);
}

}  // namespace

Result<std::shared_ptr<Font>> Font::Load(const std::filesystem::path& file) {
    auto bytes = ReadFontFile(file);
    if (!bytes) return Error{bytes.ErrorText()};
    std::shared_ptr<Font> font(new Font());
    font->m_file = file;
    font->m_data = std::move(bytes.Value());
    font->m_info = std::make_unique<stbtt_fontinfo>();
    if (!InitFace(*font->m_info, font->m_data)) return Error{"not a TrueType font"};
    font->m_fileBytes = font->m_data.size();
    font->m_outlineBlocks = {0};
    font->CutTo(font->m_data);
    return font;
}

// Keeps in memory the outlines of the blocks atlases bake, and of nothing else.
void Font::CutTo(const std::vector<unsigned char>& file) {
    stbtt_fontinfo whole;
    if (!InitFace(whole, file)) return;
    std::vector<int> glyphs;
    for (char32_t block : m_outlineBlocks)
        for (char32_t c = block; c < block + kBlockSize; ++c)
            if (int glyph = stbtt_FindGlyphIndex(&whole, static_cast<int>(c))) glyphs.push_back(glyph);
    auto cut = KeepOutlines(file, glyphs);
    stbtt_fontinfo check;
    if (!cut || !InitFace(check, *cut)) {
        // A face it cannot cut stays whole: every outline is there.
        m_whole = true;
        if (&file != &m_data) m_data = file;
        InitFace(*m_info, m_data);
        return;
    }
    m_data = std::move(*cut);
    InitFace(*m_info, m_data);
}

void Font::KeepOutlinesOf(char32_t block) {
    if (m_whole || !m_outlineBlocks.insert(block).second) return;
    // Read again: the file was let go once the outlines in use were copied out.
    auto bytes = ReadFontFile(m_file);
    std::string problem = bytes ? "" : bytes.ErrorText();
    if (bytes && bytes.Value().size() != m_fileBytes) problem = "the file changed since it was loaded";
    if (!problem.empty()) {
        Log::Error("Font '" + m_file.string() + "': cannot read it again for more glyphs: " + problem +
                   "; they are not drawn");
        return;
    }
    CutTo(bytes.Value());
}

Font::~Font() = default;

int Font::GlyphIndex(char32_t codepoint) const {
    return codepoint <= 0x10FFFF ? stbtt_FindGlyphIndex(m_info.get(), static_cast<int>(codepoint)) : 0;
}

void Font::GlyphBox(int glyph, float scale, int& x0, int& y0, int& x1, int& y1) const {
    stbtt_GetGlyphBitmapBox(m_info.get(), glyph, scale, scale, &x0, &y0, &x1, &y1);
}

float Font::GlyphAdvance(int glyph, float scale) const {
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(m_info.get(), glyph, &advance, &bearing);
    return static_cast<float>(advance) * scale;
}

void Font::Render(int glyph, float scale, unsigned char* out, int width, int height, int stride) const {
    stbtt_MakeGlyphBitmap(m_info.get(), out, width, height, stride, scale, scale, glyph);
}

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

bool Font::HasGlyph(char32_t codepoint) const { return GlyphIndex(codepoint) != 0; }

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
