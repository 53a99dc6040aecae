#pragma once
// The root of a UI tree. Its widgets are laid out in canvas units on a rectangle that
// covers the window; the canvas scale turns canvas units into window pixels.
//
// Scale with screen size (the default): with window W×H and reference resolution
// Rw×Rh, and m = matchWidthOrHeight in [0, 1],
//     scale = 2 ^ lerp(log2(W / Rw), log2(H / Rh), m)
// so m = 0 follows the width, m = 1 the height, and 0.5 blends the two on a log
// scale (1280×720 gives 1, 2560×1440 gives 2, 720×1280 gives 1 against 1280×720).
// Constant pixel size: scale = scaleFactor.
//
// A canvas under another canvas is laid out as part of that one (its own sort order
// and scaling settings are not used).
//
// Canvas space has its origin at the window's bottom-left corner, x right, y up (as
// the scene's +Y up); window pixels have theirs at the top-left, y down.

#include <cstdint>

#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/scene/component_list.h"

namespace engine {

enum class CanvasScaleMode : int32_t { ConstantPixelSize, ScaleWithScreenSize };

/// How one canvas maps onto a window of a given size.
struct CanvasFrame {
    Vec2 screen{0.0f};  // window size in pixels
    float scale = 1.0f;  // pixels per canvas unit

    /// The canvas rectangle's size in canvas units.
    Vec2 Size() const { return screen / scale; }
    Vec2 ToPixels(Vec2 canvasPoint) const { return {canvasPoint.x * scale, screen.y - canvasPoint.y * scale}; }
    Vec2 FromPixels(Vec2 pixel) const { return {pixel.x / scale, (screen.y - pixel.y) / scale}; }
};

class Canvas : public Component {
public:
    /// Canvases are drawn by rising sort order (ties in hierarchy order); a later
    /// canvas is on top, for drawing and for the pointer.
    int sortOrder = 0;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1280.0f, 720.0f};
    float matchWidthOrHeight = 0.5f;
    /// The scale in constant pixel size mode.
    float scaleFactor = 1.0f;
    /// While an active modal canvas is up, only modal canvases get the pointer (what
    /// lies under a full-screen ad cannot be clicked through it), and they get it
    /// even while game input is held back.
    bool modal = false;

    /// Pixels per canvas unit in a window of `screen` pixels (never zero or negative).
    float ScaleFor(Vec2 screen) const;
    CanvasFrame FrameFor(Vec2 screen) const { return {screen, ScaleFor(screen)}; }

protected:
    void OnListed(ComponentLists& lists, bool listed) override;

private:
    ListEntry m_listed;  // in the engine's list of active, enabled canvases
};

}  // namespace engine
