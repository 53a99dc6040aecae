#pragma once
// The rectangle of a UI object, laid out inside its parent's rectangle.
//
// Units are canvas units; anchors and the pivot are fractions of a rectangle with
// (0, 0) at its bottom-left and (1, 1) at its top-right (y up, as canvas space). The
// anchors mark two points in the parent's rectangle; the object's size is the span
// between them plus sizeDelta, and its pivot sits at lerp(anchorMin, anchorMax, pivot)
// + anchoredPosition + (the Transform's local position x, y). The Transform's local
// rotation and scale turn and size the rectangle about the pivot; its local z is
// ignored. So a tween of the local position by thousands of units slides the object
// across (and off) the canvas, and a scale tween grows it about its pivot.
//
// An object under a canvas without a RectTransform is laid out as one stretched over
// its parent's rectangle (anchors 0 to 1, no size delta, centred pivot), still
// offset, turned and scaled by its Transform.

#include <array>
#include <optional>

#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/ui/canvas.h"

namespace engine {

class SceneObject;

struct UiRect {
    Vec2 min{0.0f};
    Vec2 size{0.0f};

    Vec2 Max() const { return min + size; }
    Vec2 Center() const { return min + size * 0.5f; }
};

/// Where a UI object sits: its rectangle in its own frame (the pivot at the origin)
/// and the map from that frame to canvas units.
struct UiPlacement {
    UiRect rect;
    Mat4 toCanvas{1.0f};

    Vec2 ToCanvas(Vec2 local) const;
    Vec2 ToPixels(Vec2 local, const CanvasFrame& frame) const { return frame.ToPixels(ToCanvas(local)); }
    /// Window pixels of the rectangle's corners: top-left, top-right, bottom-right,
    /// bottom-left (the order of UiQuad::corners).
    std::array<Vec2, 4> PixelCorners(const CanvasFrame& frame) const;
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 anchoredPosition{0.0f};
    Vec2 sizeDelta{100.0f};

    /// Its rectangle in its own frame, in canvas units, for the UI's current window
    /// size; the zero rectangle when the object is under no canvas.
    UiRect Rect() const;
    /// Its corners in window pixels for the UI's current window size, ancestors'
    /// rotations and scales included: top-left, top-right, bottom-right, bottom-left.
    /// All zero when the object is under no canvas.
    std::array<Vec2, 4> ScreenCorners() const;
};

/// The canvas rectangle: the whole window, in canvas units.
UiPlacement CanvasPlacement(const CanvasFrame& frame);
/// Places `child` inside its parent's placement (see the top of this file).
UiPlacement PlaceChild(const UiPlacement& parent, const SceneObject& child);
/// The top-most canvas at or above `object`, or nullptr.
Canvas* RootCanvasOf(const SceneObject& object);
/// The placement of `object` in a window of `screen` pixels, walking down from its
/// root canvas (the canvas object itself covers the window); nullopt when it is under
/// no canvas. `frame` receives the root canvas's frame.
std::optional<UiPlacement> PlacementOf(const SceneObject& object, Vec2 screen, CanvasFrame* frame = nullptr);

}  // namespace engine
