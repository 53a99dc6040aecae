/*
 * Keeps a value inside a range, shows it through the anchors of a fill and a handle, and sets it
 * from the pointer. Press and drag share one path: the pointer becomes a fraction of the track,
 * the fraction a value, and SetValue stores it, updates the visuals and runs the bindings if the
 * value changed.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

bool Vertical(SliderDirection direction) {
    return direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
}

bool Reversed(SliderDirection direction) {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

}  // namespace

// The bounds are sorted first because minValue may exceed maxValue. NaN and infinities become the
// lower bound.
float Slider::Constrain(float value) const {
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    if (!std::isfinite(value)) value = low;
    value = std::clamp(value, low, high);
    // Rounding can leave the range, hence the second clamp: with a range of 0 to 2.5, the value
    // 2.5 rounds to 3 and comes back to 2.
    if (wholeNumbers) value = std::clamp(std::round(value), std::ceil(low), std::floor(high));
    return value;
}

void Slider::SetValue(float value) {
    // Compares the values as read, so input that the constraint absorbs sends nothing: with whole
    // numbers, going from 3 to 3.2 stays at 3.
    const float before = Value();
    SetValueWithoutNotify(value);
    if (Value() != before) InvokeWith(onValueChanged, Value());
}

void Slider::SetValueWithoutNotify(float value) {
    // Kept as given and constrained when read: scene data may set the value before the range.
    m_value = value;
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    // An empty range would divide by zero. A reversed one works: from 10 to 0, the value 4 gives
    // -6 / -10 = 0.6.
    if (maxValue == minValue) return 0.0f;
    return std::clamp((Value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float fraction) {
    if (!std::isfinite(fraction)) return;
    SetValue(minValue + (maxValue - minValue) * std::clamp(fraction, 0.0f, 1.0f));
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    const int axis = Vertical(direction) ? 1 : 0;
    const bool reversed = Reversed(direction);
    if (RectTransform* fill = fillRect.Get()) {
        // The fill grows from the starting edge: at t = 0.25 it spans 0 to 0.25, or 0.75 to 1 when
        // reversed. On the other axis it spans the whole parent.
        fill->anchorMin[axis] = reversed ? 1.0f - t : 0.0f;
        fill->anchorMax[axis] = reversed ? 1.0f : t;
        fill->anchorMin[1 - axis] = 0.0f;
        fill->anchorMax[1 - axis] = 1.0f;
    }
    if (RectTransform* handle = handleRect.Get()) {
        // Equal anchors pin the handle to one point along the track, so its length there comes
        // from its sizeDelta.
        handle->anchorMin[axis] = handle->anchorMax[axis] = reversed ? 1.0f - t : t;
        handle->anchorMin[1 - axis] = 0.0f;
        handle->anchorMax[1 - axis] = 1.0f;
    }
}

void Slider::SetFromPointer(const PointerEvent& event) {
    // The track is the parent of the handle, else of the fill, else the slider itself.
    // UpdateVisuals writes anchors as fractions of that parent, so the pointer must be measured
    // against the same rectangle.
    const SceneObject* track = &Owner();
    if (const RectTransform* handle = handleRect.Get(); handle && handle->Owner().Parent())
        track = handle->Owner().Parent();
    else if (const RectTransform* fill = fillRect.Get(); fill && fill->Owner().Parent())
        track = fill->Owner().Parent();
    CanvasFrame frame;
    auto placement = PlacementOf(*track, UiSystem::ScreenSize(), &frame);
    if (!placement) return;
    // The pointer in the track's own axes: solve p = bottomLeft + u·(right edge) + v·(up edge).
    const auto corners = placement->PixelCorners(frame);
    const Vec2 origin = corners[3];
    const Vec2 across = corners[2] - origin;
    const Vec2 up = corners[0] - origin;
    const float determinant = across.x * up.y - across.y * up.x;
    // A track without area has no solution, so the value stays as it is.
    if (std::abs(determinant) < 1e-6f) return;
    const Vec2 d = event.position - origin;
    // Cramer's rule, which also holds for a rotated track. With across (200, 0), up (0, -50) and d
    // (50, -25) the determinant is -10000, u is 0.25 and v is 0.5.
    const float u = (d.x * up.y - d.y * up.x) / determinant;
    const float v = (across.x * d.y - across.y * d.x) / determinant;
    const float along = Vertical(direction) ? v : u;
    SetNormalizedValue(Reversed(direction) ? 1.0f - along : along);
}

void Slider::OnPointerDown(const PointerEvent& event) { SetFromPointer(event); }
void Slider::OnDrag(const PointerEvent& event) { SetFromPointer(event); }

[[maybe_unused]] static const bool kSliderDirections = RegisterEnum<SliderDirection>({
    {"LeftToRight", SliderDirection::LeftToRight},
    {"RightToLeft", SliderDirection::RightToLeft},
    {"BottomToTop", SliderDirection::BottomToTop},
    {"TopToBottom", SliderDirection::TopToBottom},
});

// The `value` property uses the setter without notification, so setting it runs no bindings; the
// SetValue operation does notify.
ENGINE_REGISTER(Slider, Selectable) {
    r.Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Property("value", &Slider::SetValueWithoutNotify)
        .Field("direction", &Slider::direction)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("onValueChanged", &Slider::onValueChanged);
    r.Operation("SetValue", &Slider::SetValue);
}

}  // namespace engine
