/*
 * Lays out a string in a rectangle and emits a textured quad for each glyph that has an area.
 * AppendQuads picks the size, fetches an atlas for it, breaks the lines in atlas pixels and maps
 * the glyph corners back through the placement to window pixels. FittedSize tries sizes with the
 * same Prepare, BreakLines and BlockHeight, so a change to one of these affects both fitting and
 * drawing.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/registration.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/utf8.h"

namespace engine {
namespace {

// A half-open range of the prepared text, without the newline or space that ended it. The width is
// filled in once all breaks are known.
struct Line {
    size_t begin = 0;
    size_t end = 0;
    float width = 0.0f;
};

// What is drawn for a code point: itself, or a stand-in the font has.
char32_t Drawable(const Font& typeface, char32_t c) {
    // A tab is a plain space from here on, so it takes one space's width and lines may break at
    // it.
    if (c == '\t') return ' ';
    if (typeface.HasGlyph(c) || c == ' ') return c;
    return typeface.HasGlyph(0xFFFD) ? 0xFFFD : '?';
}

// Code points to draw, with line breaks kept and other control characters dropped.
std::u32string Prepare(const Font& typeface, const std::string& text) {
    std::u32string out;
    for (char32_t c : DecodeUtf8(text)) {
        if (c == '\n') out.push_back(c);
        else if (c >= 32 || c == '\t') out.push_back(Drawable(typeface, c));
    }
    return out;
}

// Kerning counts only between pairs inside the range, so the first character of a line is not
// pulled towards the one before the break.
float Measure(const Font& typeface, const std::u32string& text, size_t begin, size_t end, float size) {
    float width = 0.0f;
    for (size_t i = begin; i < end; ++i) {
        if (i > begin) width += typeface.Kerning(text[i - 1], text[i], size);
        width += typeface.Advance(text[i], size);
    }
    return width;
}

// Lines at `size`; with maxWidth > 0 they also break before a word that would pass it
// (a single word wider than that overflows).
std::vector<Line> BreakLines(const Font& typeface, const std::u32string& text, float size, float maxWidth) {
    std::vector<Line> lines;
    size_t begin = 0;
    size_t lastSpace = std::u32string::npos;
    // Runs one past the end so the last line closes through the same branch. Empty text therefore
    // gives one empty line, and "a\n" gives two.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            lines.push_back({begin, i, 0.0f});
            begin = i + 1;
            lastSpace = std::u32string::npos;
            continue;
        }
        // Spaces themselves never cause a break. With glyphs 10 wide, no kerning and a limit of
        // 55, "aa bb cc" reaches 50 after "bb"; the first "c" makes 70, so the line ends at the
        // second space and the next starts at "c".
        if (maxWidth > 0.0f && text[i] != ' ' && lastSpace != std::u32string::npos && lastSpace >= begin &&
            Measure(typeface, text, begin, i + 1, size) > maxWidth) {
            lines.push_back({begin, lastSpace, 0.0f});
            begin = lastSpace + 1;
            lastSpace = std::u32string::npos;
        }
        if (text[i] == ' ') lastSpace = i;
    }
    for (Line& line : lines) line.width = Measure(typeface, text, line.begin, line.end, size);
    return lines;
}

// Both rely on TextAnchor being listed row by row, three to a row: MiddleRight is 5, so column 2
// and row 1.
int Column(TextAnchor anchor) { return static_cast<int>(anchor) % 3; }  // 0 left, 1 centre, 2 right
int Row(TextAnchor anchor) { return static_cast<int>(anchor) / 3; }     // 0 top, 1 middle, 2 bottom

// Needs at least one line, as the count is unsigned; BreakLines always returns one. Ascent 20,
// descent -5, advance 30 and three lines give 25 + 60 = 85.
float BlockHeight(const Font::LineMetrics& metrics, float lineAdvance, size_t lineCount) {
    return metrics.ascent - metrics.descent + lineAdvance * static_cast<float>(lineCount - 1);
}

}  // namespace

// With best fit, a binary search over whole sizes, which takes it that whatever fits at one size
// fits at the smaller ones; fontSize is then ignored.
float Text::FittedSize(const Font& typeface, Vec2 rectSize) const {
    if (!bestFit) return fontSize;
    const std::u32string prepared = Prepare(typeface, text);
    auto fits = [&](int size) {
        const float s = static_cast<float>(size);
        const auto lines = BreakLines(typeface, prepared, s, wrap ? rectSize.x : 0.0f);
        const Font::LineMetrics metrics = typeface.Metrics(s);
        const float advance = (metrics.ascent - metrics.descent + metrics.lineGap) * lineSpacing;
        if (BlockHeight(metrics, advance, lines.size()) > rectSize.y) return false;
        // Checked with wrapping too, since a single long word can still pass the width.
        return std::all_of(lines.begin(), lines.end(), [&](const Line& l) { return l.width <= rectSize.x; });
    };
    // Brings the limits into order: at least 1, and the upper never below the lower.
    int low = std::max(1, minFontSize);
    int high = std::max(low, maxFontSize);
    // When even the smallest size is too big it is used anyway, and the text overflows.
    if (!fits(low)) return static_cast<float>(low);
    while (low < high) {
        // Rounds up so that `low = middle` always advances. With 10 and 11 left the middle is 11;
        // rounding down would give 10 and loop forever.
        const int middle = low + (high - low + 1) / 2;
        if (fits(middle)) low = middle;
        else high = middle - 1;
    }
    return static_cast<float>(low);
}

void Text::AppendQuads(Font& typeface, const UiPlacement& placement, const CanvasFrame& frame,
                       std::vector<UiQuad>& out) const {
    const UiRect rect = placement.rect;
    const float size = FittedSize(typeface, rect.size);
    // The negated comparison also catches NaN.
    if (text.empty() || !(size > 0.0f) || !std::isfinite(size)) return;
    // Glyphs are baked at the size they cover in window pixels, so they stay sharp;
    // layout runs in those pixels and `perUnit` converts back to canvas units.
    FontAtlas& atlas = typeface.AtlasFor(static_cast<int>(std::lround(std::min(size * frame.scale, 1e4f))));
    const float pixels = static_cast<float>(atlas.PixelSize());
    // Uses the atlas's whole pixel size, not the exact scale: 23 pixels for size 15 give 1.533
    // even at a scale of 1.5, so the text keeps its size on the canvas.
    const float perUnit = pixels / size;

    const std::u32string prepared = Prepare(typeface, text);
    // Has to come before the loop, which looks these code points up with Find.
    atlas.Include(prepared);
    const Vec2 box = rect.size * perUnit;
    const auto lines = BreakLines(typeface, prepared, pixels, wrap ? box.x : 0.0f);
    const Font::LineMetrics metrics = typeface.Metrics(pixels);
    const float lineAdvance = (metrics.ascent - metrics.descent + metrics.lineGap) * lineSpacing;
    const float block = BlockHeight(metrics, lineAdvance, lines.size());
    // Measured downwards from the box's top edge. A block taller than the box gives a negative
    // offset when centred: 100 against 140 starts at -20, so it overflows equally above and below.
    const float top = Row(alignment) == 0 ? 0.0f : Row(alignment) == 1 ? (box.y - block) * 0.5f : box.y - block;

    // Layout counts y downwards and the rectangle upwards, hence the subtraction from its top
    // edge.
    auto toLocal = [&](float x, float y) { return Vec2{rect.min.x + x / perUnit, rect.Max().y - y / perUnit}; };
    for (size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        const int column = Column(alignment);
        float pen = column == 0 ? 0.0f : column == 1 ? (box.x - line.width) * 0.5f : box.x - line.width;
        const float baseline = std::round(top + metrics.ascent + lineAdvance * static_cast<float>(n));
        for (size_t i = line.begin; i < line.end; ++i) {
            const char32_t c = prepared[i];
            // Kerning and advance must add up as in Measure, or centred and right-aligned lines
            // would miss their place.
            if (i > line.begin) pen += typeface.Kerning(prepared[i - 1], c, pixels);
            const FontAtlas::Glyph* glyph = atlas.Find(c);
            // Glyphs without an area, such as a space, get no quad but still move the pen below.
            if (glyph && glyph->offsetMax.x > glyph->offsetMin.x && glyph->offsetMax.y > glyph->offsetMin.y) {
                // Only the drawn position is rounded to whole pixels; the pen keeps its fraction
                // so that errors do not add up along the line.
                const float x0 = std::round(pen) + glyph->offsetMin.x;
                const float x1 = std::round(pen) + glyph->offsetMax.x;
                const float y0 = baseline + glyph->offsetMin.y;
                const float y1 = baseline + glyph->offsetMax.y;
                UiQuad quad;
                // Starts at the top-left and goes clockwise; the uv corners below follow the same
                // order.
                const Vec2 local[4] = {toLocal(x0, y0), toLocal(x1, y0), toLocal(x1, y1), toLocal(x0, y1)};
                for (int k = 0; k < 4; ++k) quad.corners[k] = placement.ToPixels(local[k], frame);
                quad.uv[0] = glyph->uvMin;
                quad.uv[1] = {glyph->uvMax.x, glyph->uvMin.y};
                quad.uv[2] = glyph->uvMax;
                quad.uv[3] = {glyph->uvMin.x, glyph->uvMax.y};
                quad.color = color;
                quad.texture = atlas.Texture();
                quad.alphaOnly = true;
                out.push_back(std::move(quad));
            }
            pen += typeface.Advance(c, pixels);
        }
    }
}

[[maybe_unused]] static const bool kTextAnchors = RegisterEnum<TextAnchor>({
    {"UpperLeft", TextAnchor::UpperLeft},
    {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},
    {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter},
    {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},
    {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight},
});

ENGINE_REGISTER(Text, Component) {
    r.Field("text", &Text::text)
        .Field("color", &Text::color)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("font", &Text::font)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("wrap", &Text::wrap)
        .Field("bestFit", &Text::bestFit)
        .Field("minFontSize", &Text::minFontSize)
        .Field("maxFontSize", &Text::maxFontSize)
        .Field("raycastTarget", &Text::raycastTarget);
}

}  // namespace engine
