#pragma once
// An image widget: a colour, optionally times a sprite, over its rectangle; partly,
// when its fill amount is below 1. Fills: Simple ignores the amount, Horizontal fills
// from the left edge, Radial360 sweeps clockwise from the top about the centre. An
// image is a pointer target unless `raycastTarget` is cleared.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw_list.h"

namespace engine {

enum class FillMethod : int32_t { Simple, Horizontal, Radial360 };

class Image : public Component {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// An image file under the assets (PNG); empty for a plain colour.
    std::string sprite;
    FillMethod fillMethod = FillMethod::Simple;
    /// Draws the sprite as large as fits, centred, at its own aspect ratio.
    bool preserveAspect = false;
    bool raycastTarget = true;
    /// Pixels made at run time (decoded elsewhere, a frame of an animation); drawn
    /// instead of `sprite` when set. Not a scene field.
    std::shared_ptr<const UiTexture> pixels;

    float FillAmount() const { return m_fillAmount; }
    /// Kept within [0, 1].
    void SetFillAmount(float amount);

    /// Appends the quads of this image in window pixels, coloured `tint` (its colour
    /// with any button tint applied), with `texture` (nullptr: plain colour).
    void AppendQuads(const UiPlacement& placement, const CanvasFrame& frame,
                     const std::shared_ptr<const UiTexture>& texture, Color tint, std::vector<UiQuad>& out) const;

private:
    float m_fillAmount = 1.0f;
};

}  // namespace engine
