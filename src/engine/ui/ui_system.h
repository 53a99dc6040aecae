#pragma once
// The UI service: each frame (right after the per-frame steps) it hit-tests the mouse
// and touches against the canvases and delivers pointer events to the widgets; on
// request it lays out every canvas for a window size and builds the draw list.
//
// Drawing order: canvases by rising sort order (ties in hierarchy order), each one's
// tree depth-first, an object's images and texts (in component order) before its
// children; open drop-down lists last in their canvas. The pointer hits the last drawn
// pointer target under it (images by default, texts only with raycastTarget), and its
// events go to the first active selectable on that object or its nearest ancestor.
//
// Game controllers: the d-pad, or the left stick pushed past half way, moves a focus
// to the nearest navigable, interactable selectable on screen in that direction (the
// first press focuses the top-most, then left-most one); the South button presses the
// focused one as a tap on its centre would (pointer id -2). A selectable covered by
// another target at its centre is not reachable.
//
// The renderer draws the list: this service registers Build as its UI source at start.
// Each engine owns one, made with it (window size 1280×720 until told). Active
// canvases are in the engine's canvas list and open drop-downs report themselves, so a
// frame costs a walk of the canvases' trees only, never of the whole scene.

#include <filesystem>
#include <memory>

#include "engine/math/types.h"
#include "engine/ui/ui_draw_list.h"

namespace engine {

class Canvas;
class Dropdown;
class EngineService;
class SceneObject;
class Selectable;
class UiAssets;

class UiSystem {
public:
    /// The window size the pointer is hit-tested against; Build sets it too.
    static void SetScreenSize(int width, int height);
    static Vec2 ScreenSize();

    /// Lays out every canvas for a window of width × height pixels and returns its
    /// quads, back to front. The list stays valid until the next call.
    static const UiDrawList& Build(int width, int height);

    /// The top-most pointer target under a window pixel, or nullptr.
    static SceneObject* Raycast(Vec2 pixel);
    /// The selectable that a pointer at a window pixel would reach, or nullptr.
    static Selectable* HandlerAt(Vec2 pixel);
    /// True when the mouse was over a pointer target in the last processed frame (so
    /// game input can leave such clicks to the UI).
    static bool PointerOverWidget();

    static UiAssets& Assets();

    /// The selectable the controller's focus is on, or nullptr.
    static Selectable* Focused();
    /// Puts the focus on a selectable (nullptr: none).
    static void SetFocus(Selectable* selectable);

    /// Hit-tests and delivers this frame's pointer input; the frame hook calls it.
    static void ProcessInput();

    // Widget side: drop-downs report their open lists.
    static void SetListOpen(Dropdown& dropdown, bool open);
};

/// The engine's UI input service: pointer and touch delivery after the per-frame steps.
std::unique_ptr<EngineService> MakeUiService(const std::filesystem::path& assetDirectory);

}  // namespace engine
