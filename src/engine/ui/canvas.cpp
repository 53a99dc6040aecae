/*
 * Works out how many window pixels a canvas unit covers, falling back to 1 for unusable input, and
 * keeps the canvas's entry in the engine's component list up to date.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/registration.h"
#include "engine/ui/ui_system.h"

namespace engine {

float Canvas::ScaleFor(Vec2 screen) const {
    float scale = scaleFactor;
    if (scaleMode == CanvasScaleMode::ScaleWithScreenSize) {
        // A window or reference side of zero has no usable logarithm, so this case leaves before
        // the log2 calls.
        if (screen.x <= 0.0f || screen.y <= 0.0f || referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f)
            return 1.0f;
        const float match = std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 0.5f;
        // Blending logarithms makes doubling and halving cancel out: twice the reference width at
        // the same height, with match 0.5, gives 2^0.5, about 1.41.
        const float logWidth = std::log2(screen.x / referenceResolution.x);
        const float logHeight = std::log2(screen.y / referenceResolution.y);
        scale = std::exp2(logWidth + (logHeight - logWidth) * match);
    }
    // A zero or broken scale would divide the layout by zero.
    return std::isfinite(scale) && scale > 1e-4f ? scale : 1.0f;
}

[[maybe_unused]] static const bool kCanvasScaleModes = RegisterEnum<CanvasScaleMode>({
    {"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
    {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize},
});

ENGINE_REGISTER(Canvas, Component) {
    r.Field("sortOrder", &Canvas::sortOrder)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("modal", &Canvas::modal);
}

void Canvas::OnListed(ComponentLists& lists, bool listed) { m_listed.Set(lists.Of<Canvas>(), *this, listed); }

}  // namespace engine
