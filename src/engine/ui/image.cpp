#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/registration.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// A texture coordinate for a point of the drawn rectangle (rows run top to bottom).
Vec2 UvAt(const UiRect& rect, Vec2 local) {
    const Vec2 t = (local - rect.min) / rect.size;
    return {t.x, 1.0f - t.y};
}

UiQuad MakeQuad(const UiPlacement& placement, const CanvasFrame& frame, const UiRect& drawn, const Vec2 (&local)[4],
                const std::shared_ptr<const UiTexture>& texture, Color tint) {
    UiQuad quad;
    for (int i = 0; i < 4; ++i) {
        quad.corners[i] = placement.ToPixels(local[i], frame);
        quad.uv[i] = UvAt(drawn, local[i]);
    }
    quad.color = tint;
    quad.texture = texture;
    return quad;
}

// The filled part of a clockwise sweep from the top, as triangles (centre and two
// points of the rectangle's outline) drawn as quads whose last corner repeats the
// third. The outline is walked in eighths: side middles and corners alternate.
void AppendRadial(const UiPlacement& placement, const CanvasFrame& frame, const UiRect& drawn, float amount,
                  const std::shared_ptr<const UiTexture>& texture, Color tint, std::vector<UiQuad>& out) {
    const Vec2 center = drawn.Center();
    const Vec2 half = drawn.size * 0.5f;
    // A point of the unit square's outline ([-1, 1]², y up) in the direction `degrees`
    // clockwise from straight up.
    auto outline = [&](float degrees) {
        const float radians = glm::radians(degrees);
        const Vec2 direction{std::sin(radians), std::cos(radians)};
        const Vec2 onSquare = direction / std::max(std::abs(direction.x), std::abs(direction.y));
        return center + onSquare * half;
    };
    const float sweep = amount * 360.0f;
    for (int eighth = 0; eighth < 8; ++eighth) {
        const float from = 45.0f * static_cast<float>(eighth);
        if (sweep <= from) break;
        const float to = std::min(sweep, from + 45.0f);
        const Vec2 a = outline(from);
        const Vec2 b = outline(to);
        const Vec2 local[4] = {center, a, b, b};
        out.push_back(MakeQuad(placement, frame, drawn, local, texture, tint));
    }
}

}  // namespace

void Image::SetFillAmount(float amount) { m_fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

void Image::AppendQuads(const UiPlacement& placement, const CanvasFrame& frame,
                        const std::shared_ptr<const UiTexture>& texture, Color tint, std::vector<UiQuad>& out) const {
    UiRect drawn = placement.rect;
    if (drawn.size.x == 0.0f || drawn.size.y == 0.0f) return;
    if (preserveAspect && texture && texture->width > 0 && texture->height > 0) {
        const float aspect = static_cast<float>(texture->width) / static_cast<float>(texture->height);
        Vec2 fitted = drawn.size;
        if (std::abs(fitted.x) / std::abs(fitted.y) > aspect) fitted.x = std::copysign(std::abs(fitted.y) * aspect, fitted.x);
        else fitted.y = std::copysign(std::abs(fitted.x) / aspect, fitted.y);
        drawn = {drawn.Center() - fitted * 0.5f, fitted};
    }
    const float amount = fillMethod == FillMethod::Simple ? 1.0f : m_fillAmount;
    if (amount <= 0.0f) return;
    if (fillMethod == FillMethod::Radial360 && amount < 1.0f) {
        AppendRadial(placement, frame, drawn, amount, texture, tint, out);
        return;
    }
    const Vec2 lo = drawn.min;
    const Vec2 hi{drawn.min.x + drawn.size.x * amount, drawn.Max().y};
    const Vec2 local[4] = {{lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}, {lo.x, lo.y}};
    out.push_back(MakeQuad(placement, frame, drawn, local, texture, tint));
}

[[maybe_unused]] static const bool kFillMethods = RegisterEnum<FillMethod>({
    {"Simple", FillMethod::Simple},
    {"Horizontal", FillMethod::Horizontal},
    {"Radial360", FillMethod::Radial360},
});

ENGINE_REGISTER(Image, Component) {
    r.Field("color", &Image::color)
        .Field("sprite", &Image::sprite)
        .Property("fillAmount", &Image::SetFillAmount)
        .Field("fillMethod", &Image::fillMethod)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("raycastTarget", &Image::raycastTarget);
}

}  // namespace engine
