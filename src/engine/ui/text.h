#pragma once
// A text widget: a string drawn in a TrueType font over its rectangle, aligned on
// both axes. Lines break at '\n' and, with `wrap`, between words that would pass the
// rectangle's width; text that does not fit overflows (it is not clipped). Best fit
// picks the largest whole size in [minFontSize, maxFontSize] at which the text fits.
// Text is no pointer target unless `raycastTarget` is set (images are by default).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw_list.h"

namespace engine {

class Font;

enum class TextAnchor : int32_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

class Text : public Component {
public:
    /// UTF-8.
    std::string text;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Em size in canvas units.
    float fontSize = 24.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    /// A TrueType font under the assets; empty for the default (DejaVu Sans).
    std::string font;
    /// Line advance as a multiple of the font's line height.
    float lineSpacing = 1.0f;
    bool wrap = false;
    bool bestFit = false;
    int minFontSize = 10;
    int maxFontSize = 40;
    bool raycastTarget = false;

    /// The size the text is drawn at in a rectangle of `rectSize` canvas units.
    float FittedSize(const Font& typeface, Vec2 rectSize) const;
    /// Appends one alpha-only quad per visible glyph, in window pixels.
    void AppendQuads(Font& typeface, const UiPlacement& placement, const CanvasFrame& frame,
                     std::vector<UiQuad>& out) const;
};

}  // namespace engine
