/*
 * Turns anchors, pivots and local transforms into rectangles placed on a canvas, and those into
 * window pixels. PlacementOf finds the outermost canvas above an object, starts from that canvas's
 * own placement and applies PlaceChild on the way down, so each step needs only its parent's
 * result. Nothing is cached here: a query walks the hierarchy again.
 */
#include "engine/ui/rect_transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

Vec2 UiPlacement::ToCanvas(Vec2 local) const {
    const Vec4 canvas = toCanvas * Vec4(local.x, local.y, 0.0f, 1.0f);
    return {canvas.x, canvas.y};
}

// The order is top-left, top-right, bottom-right, bottom-left with y up. Slider::SetFromPointer
// picks its axes by these indices, so the order must hold.
std::array<Vec2, 4> UiPlacement::PixelCorners(const CanvasFrame& frame) const {
    const Vec2 lo = rect.min;
    const Vec2 hi = rect.Max();
    return {ToPixels({lo.x, hi.y}, frame), ToPixels({hi.x, hi.y}, frame), ToPixels({hi.x, lo.y}, frame),
            ToPixels({lo.x, lo.y}, frame)};
}

UiPlacement CanvasPlacement(const CanvasFrame& frame) {
    UiPlacement placement;
    placement.rect = {Vec2{0.0f}, frame.Size()};
    return placement;
}

UiPlacement PlaceChild(const UiPlacement& parent, const SceneObject& child) {
    // Stands in for an object without a RectTransform: anchors from 0 to 1 with no extra size fill
    // the parent's rectangle.
    static const RectTransform kStretched = [] {
        RectTransform stretched;
        stretched.anchorMin = Vec2{0.0f};
        stretched.anchorMax = Vec2{1.0f};
        stretched.sizeDelta = Vec2{0.0f};
        return stretched;
    }();
    const RectTransform* own = child.GetComponent<RectTransform>();
    const RectTransform& layout = own ? *own : kStretched;
    const Transform& transform = child.GetTransform();

    const Vec2 anchorLow = parent.rect.min + layout.anchorMin * parent.rect.size;
    const Vec2 anchorHigh = parent.rect.min + layout.anchorMax * parent.rect.size;
    // The anchors' span plus sizeDelta: in a parent 200 wide, anchors 0.25 and 0.75 with sizeDelta
    // 20 give 100 + 20 = 120. With equal anchors the size is sizeDelta alone.
    const Vec2 size = anchorHigh - anchorLow + layout.sizeDelta;
    const Vec3 offset = transform.LocalPosition();
    const Vec2 pivotAt =
        anchorLow + (anchorHigh - anchorLow) * layout.pivot + layout.anchoredPosition + Vec2{offset.x, offset.y};

    UiPlacement placement;
    // Measured from the pivot, which sits at the origin, so the rotation and scale below turn
    // about it. A width of 120 with pivot 0.5 runs from -60 to 60.
    placement.rect = {-layout.pivot * size, size};
    const Mat4 local = glm::translate(Mat4(1.0f), Vec3(pivotAt, 0.0f)) * glm::mat4_cast(transform.LocalRotation()) *
                       glm::scale(Mat4(1.0f), transform.LocalScale());
    // The child's matrix goes on the right: it applies first, then the parent's.
    placement.toCanvas = parent.toCanvas * local;
    return placement;
}

Canvas* RootCanvasOf(const SceneObject& object) {
    Canvas* root = nullptr;
    // Goes on to the top instead of stopping at the first hit, so with nested canvases the
    // outermost wins.
    for (const SceneObject* at = &object; at; at = at->Parent())
        if (Canvas* canvas = at->GetComponent<Canvas>()) root = canvas;
    return root;
}

std::optional<UiPlacement> PlacementOf(const SceneObject& object, Vec2 screen, CanvasFrame* frame) {
    const Canvas* canvas = RootCanvasOf(object);
    if (!canvas) return std::nullopt;
    std::vector<const SceneObject*> chain;
    // Collected from the object upwards without the canvas's own object, then applied in reverse
    // because a child needs its parent's placement. For the canvas's object the chain is empty and
    // the canvas placement is returned as is.
    for (const SceneObject* at = &object; at != &canvas->Owner(); at = at->Parent()) chain.push_back(at);
    const CanvasFrame canvasFrame = canvas->FrameFor(screen);
    if (frame) *frame = canvasFrame;
    UiPlacement placement = CanvasPlacement(canvasFrame);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) placement = PlaceChild(placement, **it);
    return placement;
}

UiRect RectTransform::Rect() const {
    auto placement = PlacementOf(Owner(), UiSystem::ScreenSize());
    return placement ? placement->rect : UiRect{};
}

std::array<Vec2, 4> RectTransform::ScreenCorners() const {
    CanvasFrame frame;
    auto placement = PlacementOf(Owner(), UiSystem::ScreenSize(), &frame);
    if (!placement) return {};
    return placement->PixelCorners(frame);
}

ENGINE_REGISTER(RectTransform, Component) {
    r.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace engine
