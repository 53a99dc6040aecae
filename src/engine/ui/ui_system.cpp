/*
 * Lays out the canvas trees, hit-tests pointers against the result and turns mouse, touch and
 * controller input into widget calls. LayoutPass walks the trees for two callers: Build, which
 * wants quads, and Hit, which wants pointer targets and keeps them in the service until
 * targetsFresh is cleared. ProcessInput updates the hover, then sends mouse, touches and
 * controller through Press, Drag and Release, which share the list of pressed pointers. Widget
 * callbacks may move or remove things, so code that changes the interface has to clear
 * targetsFresh before the next Hit.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_assets.h"

namespace engine {
namespace {

const Vec2 kDefaultScreen{1280.0f, 720.0f};

// The object is a bare pointer and the corners are window pixels, so a target is good only as long
// as the layout it came from. Readers go through Hit first, which rebuilds a stale list.
struct Target {
    std::array<Vec2, 4> corners;
    SceneObject* object = nullptr;
};

// One press that has not ended yet. The mouse flag and the id together name the pointer: true with
// -1 for the mouse, false with the finger id for a touch, false with -2 for the controller.
struct Pointer {
    bool mouse = true;
    int id = -1;
    Ref<Selectable> pressed;
};

struct Service {
    explicit Service(const std::filesystem::path& assetDirectory)
        : assets(std::make_unique<UiAssets>(assetDirectory)) {}

    Vec2 screen = kDefaultScreen;
    std::unique_ptr<UiAssets> assets;
    UiDrawList list;
    std::vector<Target> targets;  // of the current layout, while `targetsFresh`
    bool targetsFresh = false;
    std::vector<Pointer> pointers;
    Ref<Selectable> hovered;
    bool overWidget = false;
    Ref<Selectable> focused;
    bool stickHeld = false;  // the stick is past the move threshold since it last moved the focus
    // May hold closed or vanished drop-downs for a while; OpenDropdowns clears them out when it is
    // called.
    std::vector<Ref<Dropdown>> openDropdowns;
};

// The frame hook calls the static ProcessInput, which finds its state again through Current(), so
// this object has to sit in the UiInput slot of the current engine.
class UiService : public EngineService {
public:
    explicit UiService(const std::filesystem::path& assetDirectory) : state(assetDirectory) {}
    void AfterFrameSteps() override { UiSystem::ProcessInput(); }
    Service state;
};

// The current engine's service. Without an engine (widgets measured outside any run)
// the default assets serve, and nothing is ever laid out or hit-tested.
Service& Current() {
    if (Engine* engine = Engine::TryCurrent()) return engine->ServiceAs<UiService>(ServiceSlot::UiInput).state;
    static Service detached(EngineSettings{}.assetDirectory);
    return detached;
}

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Inside a convex quad when on the same side of every edge; a quad of no area holds nothing.
bool Inside(const std::array<Vec2, 4>& quad, Vec2 point) {
    float side = 0.0f;
    // `side` keeps the sign of the first non-zero cross product. For the square (0,0), (10,0),
    // (10,10), (0,10) the point (5,5) gives 50 four times and is inside; (15,5) gives 50, then
    // -50, and is out.
    for (int i = 0; i < 4; ++i) {
        const Vec2 a = quad[static_cast<size_t>(i)];
        const Vec2 edge = quad[static_cast<size_t>((i + 1) % 4)] - a;
        const float cross = edge.x * (point.y - a.y) - edge.y * (point.x - a.x);
        // A point on the line of an edge gives zero and is left to the other edges, so the border
        // counts as inside.
        if (cross == 0.0f) continue;
        if (side == 0.0f) side = cross;
        else if ((cross > 0.0f) != (side > 0.0f)) return false;
    }
    return side != 0.0f;
}

// The root canvases to draw, in drawing order: by sort order, ties in hierarchy order
// (the engine's canvas list keeps that order).
std::vector<Canvas*> DrawnCanvases() {
    std::vector<Canvas*> roots;
    Engine* engine = Engine::TryCurrent();
    if (!engine) return roots;
    engine->Lists().Of<Canvas>().ForEach([&roots](Canvas& canvas) {
        const SceneObject& owner = canvas.Owner();
        // A walk starts only at a canvas that is its own root; one nested below it is reached as
        // part of the root's tree.
        if (!canvas.IsPendingDestroy() && !owner.IsPendingDestroy() && RootCanvasOf(owner) == &canvas)
            roots.push_back(&canvas);
    });
    // Insertion sort: stable without a temporary buffer, and there are only a few canvases.
    for (size_t i = 1; i < roots.size(); ++i)
        for (size_t j = i; j > 0 && roots[j - 1]->sortOrder > roots[j]->sortOrder; --j) std::swap(roots[j - 1], roots[j]);
    return roots;
}

// Prunes the stored list, then returns a separate vector of plain pointers. Press hides drop-downs
// while looping over the result, and SetListOpen may change s.openDropdowns meanwhile without
// upsetting that loop.
std::vector<Dropdown*> OpenDropdowns(Service& s) {
    std::erase_if(s.openDropdowns, [](const Ref<Dropdown>& d) { return !d.Get() || !d->IsOpen(); });
    std::vector<Dropdown*> open;
    for (const Ref<Dropdown>& ref : s.openDropdowns) open.push_back(ref.Get());
    return open;
}

// One walk over every canvas: the quads (when `out` is given) and the pointer targets,
// both in drawing order.
class LayoutPass {
public:
    /// `modalOnly`: pointer targets of modal canvases only.
    LayoutPass(Service& s, UiDrawList* out, bool modalOnly = false)
        : m_service(s), m_assets(*s.assets), m_screen(s.screen), m_out(out), m_modalOnly(modalOnly) {}

    // Good for one call per pass: the targets are moved out at the end and the gathered tints are
    // not reset.
    std::vector<Target> Run() {
        for (Dropdown* dropdown : OpenDropdowns(m_service))
            if (SceneObject* list = dropdown->ListObject()) m_openLists.insert(list);

        for (Canvas* canvas : DrawnCanvases()) {
            if (m_modalOnly && !canvas->modal) continue;
            // AddTarget and the quad builders read this frame, so it must be set before the canvas
            // is visited.
            m_frame = canvas->FrameFor(m_screen);
            m_deferred.clear();
            Visit(canvas->Owner(), CanvasPlacement(m_frame));
            // Open lists go on top of their canvas (a list inside a list comes later still).
            for (size_t i = 0; i < m_deferred.size(); ++i) {
                // Taken by value, and the loop goes by index, because Visit can append to
                // m_deferred and move its elements. The list object itself is handed to Visit, so
                // the test on children there does not defer it again.
                const auto [object, placement] = m_deferred[i];
                Visit(*object, placement);
            }
        }
        return std::move(m_targets);
    }

private:
    // Handles one object, then its children depth first, which puts both quads and targets in
    // back-to-front order. The steps depend on their order: sliders and tints first, then the
    // object's own images and texts, then what lies below.
    void Visit(SceneObject& object, const UiPlacement& placement) {
        if (object.IsPendingDestroy()) return;
        // Sliders refresh before anything below this object is placed, so what they change there
        // shows in the same walk.
        for (Slider* slider : object.GetComponents<Slider>()) slider->UpdateVisuals();
        // Tints are noted before the images that use them are drawn. When two selectables name the
        // same image, emplace keeps the tint of the first.
        for (Selectable* selectable : object.GetComponents<Selectable>())
            if (selectable->IsActiveAndEnabled())
                if (Image* target = selectable->TintTarget()) m_tints.emplace(target, selectable->CurrentTint());

        for (int i = 0; i < object.ComponentCount(); ++i) {
            Component& component = object.ComponentAt(i);
            if (component.IsPendingDestroy() || !component.Enabled()) continue;
            if (auto* image = dynamic_cast<Image*>(&component)) {
                // A hit-test pass has no output list: it skips the texture and font lookups but
                // still gathers targets.
                if (m_out) {
                    // Pixels win over a sprite name; with neither, the texture stays null and the
                    // image is still asked for its quads.
                    std::shared_ptr<const UiTexture> texture;
                    if (image->pixels) texture = image->pixels;
                    else if (!image->sprite.empty()) texture = m_assets.GetSprite(image->sprite, object);
                    Color tint = image->color;
                    if (auto it = m_tints.find(image); it != m_tints.end()) tint *= it->second;
                    image->AppendQuads(placement, m_frame, texture, tint, m_out->quads);
                }
                if (image->raycastTarget) AddTarget(placement, object);
            } else if (auto* text = dynamic_cast<Text*>(&component)) {
                if (m_out && !text->text.empty())
                    if (Font* font = m_assets.GetFont(text->font, object))
                        text->AppendQuads(*font, placement, m_frame, m_out->quads);
                // Outside the drawing test, so a text that is empty or has no font can still be a
                // pointer target.
                if (text->raycastTarget) AddTarget(placement, object);
            }
        }

        for (int i = 0; i < object.ChildCount(); ++i) {
            SceneObject* child = object.Child(i);
            if (!child->ActiveSelf() || child->IsPendingDestroy()) continue;
            // Worked out while the parent's placement is at hand and stored with a deferred list,
            // which then appears where its normal turn would have put it, just later in the order.
            UiPlacement childPlacement = PlaceChild(placement, *child);
            if (m_openLists.count(child)) m_deferred.emplace_back(child, childPlacement);
            else Visit(*child, childPlacement);
        }
    }

    void AddTarget(const UiPlacement& placement, SceneObject& object) {
        Target target{placement.PixelCorners(m_frame), &object};
        // Corners that are not finite must stay out: NaN cross products compare unequal to zero
        // and never differ in sign, so Inside would report such a quad as holding every point.
        if (std::all_of(target.corners.begin(), target.corners.end(), Finite)) m_targets.push_back(target);
    }

    Service& m_service;
    UiAssets& m_assets;
    Vec2 m_screen;
    UiDrawList* m_out;
    bool m_modalOnly;
    CanvasFrame m_frame;
    std::vector<Target> m_targets;
    std::unordered_map<const Image*, Color> m_tints;
    std::unordered_set<const SceneObject*> m_openLists;
    std::vector<std::pair<SceneObject*, UiPlacement>> m_deferred;
};

// A live modal canvas narrows Hit to modal canvases and lets ProcessInput read held input.
bool ModalCanvasUp() {
    Engine* engine = Engine::TryCurrent();
    return engine && engine->Lists().Of<Canvas>().FindFirst([](const Canvas& canvas) {
        return canvas.modal && !canvas.IsPendingDestroy() && !canvas.Owner().IsPendingDestroy();
    }) != nullptr;
}

// Layout is lazy: hits share one walk until something clears targetsFresh. With a modal canvas up,
// targets come from modal canvases alone, so a pixel over other widgets hits nothing.
SceneObject* Hit(Service& s, Vec2 pixel) {
    if (!s.targetsFresh) {
        s.targets = LayoutPass(s, nullptr, ModalCanvasUp()).Run();
        s.targetsFresh = true;
    }
    // Targets lie back to front, so the first match from the end is the top-most.
    for (auto it = s.targets.rbegin(); it != s.targets.rend(); ++it)
        if (Inside(it->corners, pixel)) return it->object;
    return nullptr;
}

// Climbs from the hit object, so a press on an image inside a button reaches the button. An active
// selectable ends the climb even when it is not interactable; callers test that themselves, and
// the event does not pass on to an ancestor.
Selectable* HandlerOf(SceneObject* object) {
    for (SceneObject* at = object; at; at = at->Parent())
        for (Selectable* selectable : at->GetComponents<Selectable>())
            if (selectable->IsActiveAndEnabled()) return selectable;
    return nullptr;
}

// The result points into s.pointers and is good until that vector changes.
Pointer* FindPointer(Service& s, bool mouse, int id) {
    for (Pointer& pointer : s.pointers)
        if (pointer.mouse == mouse && pointer.id == id) return &pointer;
    return nullptr;
}

// Looks at every recorded pointer, so the caller must take its own entry out first, as Release
// does.
bool PressedByAnother(const Service& s, const Selectable* selectable) {
    return std::any_of(s.pointers.begin(), s.pointers.end(),
                       [&](const Pointer& p) { return p.pressed.Get() == selectable; });
}

// Ends a press. `click` is false for a cancelled touch or a lost release: the widget still gets
// its pointer-up, but no click.
void Release(Service& s, bool mouse, int id, Vec2 position, bool click) {
    auto it = std::find_if(s.pointers.begin(), s.pointers.end(),
                           [&](const Pointer& p) { return p.mouse == mouse && p.id == id; });
    if (it == s.pointers.end()) return;
    Selectable* pressed = it->pressed.Get();
    // The entry goes before the widget is told anything, so a widget held by two fingers stays
    // pressed until the second one lifts.
    s.pointers.erase(it);
    if (!pressed) return;
    pressed->SetPressed(PressedByAnother(s, pressed));
    // Looked up before OnPointerUp, so a callback that moves or hides widgets cannot change what
    // the pointer was over.
    Selectable* under = click ? HandlerOf(Hit(s, position)) : nullptr;
    // The pressed state is already updated here: a widget disabled in mid-press does not stay
    // down, yet it receives no events.
    if (!pressed->IsInteractable()) return;
    const PointerEvent event{mouse ? -1 : id, position};
    pressed->OnPointerUp(event);
    // A click needs press and release on the same selectable; sliding off before letting go gives
    // only the pointer-up.
    if (under == pressed) pressed->OnClick(event);
    s.targetsFresh = false;
}

// Records the pointer only when an interactable widget takes the press. Drag and Release look the
// pointer up first, so a press that hit nothing, or merely closed a list, leads to no later
// events.
void Press(Service& s, bool mouse, int id, Vec2 position) {
    Release(s, mouse, id, position, false);  // a press whose release was lost
    Selectable* handler = HandlerOf(Hit(s, position));
    // An open list closes on a press anywhere but on it or its drop-down, and that
    // press does nothing else.
    bool closedList = false;
    for (Dropdown* dropdown : OpenDropdowns(s)) {
        const auto* item = dynamic_cast<DropdownItem*>(handler);
        if (handler == dropdown || (item && item->dropdown.Get() == dropdown)) continue;
        dropdown->Hide();
        closedList = true;
    }
    // Cleared ahead of the early return too, because a list hidden above leaves its targets in the
    // cached layout.
    s.targetsFresh = false;
    if (closedList || !handler || !handler->IsInteractable()) return;
    s.pointers.push_back({mouse, id, handler});
    handler->SetPressed(true);
    handler->OnPointerDown({mouse ? -1 : id, position});
}

// Goes to the widget that took the press, wherever the pointer is now, so a slider keeps following
// a finger that has strayed off it.
void Drag(Service& s, bool mouse, int id, Vec2 position) {
    const Pointer* pointer = FindPointer(s, mouse, id);
    Selectable* pressed = pointer ? pointer->pressed.Get() : nullptr;
    if (!pressed || !pressed->IsInteractable()) return;
    pressed->OnDrag({mouse ? -1 : id, position});
    s.targetsFresh = false;
}

// The pointer id of presses made by a game controller.
constexpr int kControllerPointer = -2;
// Two thresholds keep a stick resting near one value from moving the focus repeatedly. Pushed to
// 0.6 it moves once; back at 0.4 it still counts as held; below 0.3 it is ready for another move.
constexpr float kStickMove = 0.5f;
constexpr float kStickRest = 0.3f;

enum class Direction { None, Up, Down, Left, Right };

// Yields at most one step per call, with the d-pad ahead of the stick. It also updates stickHeld,
// so it should run once a frame.
Direction NavigationInput(Service& s) {
    if (Input::GetGamepadButtonDown(GamepadButton::DpadUp)) return Direction::Up;
    if (Input::GetGamepadButtonDown(GamepadButton::DpadDown)) return Direction::Down;
    if (Input::GetGamepadButtonDown(GamepadButton::DpadLeft)) return Direction::Left;
    if (Input::GetGamepadButtonDown(GamepadButton::DpadRight)) return Direction::Right;
    const Vec2 stick{Input::GetGamepadAxis(GamepadAxis::LeftX), Input::GetGamepadAxis(GamepadAxis::LeftY)};
    const float reach = std::max(std::abs(stick.x), std::abs(stick.y));
    if (reach < kStickRest) s.stickHeld = false;
    if (s.stickHeld || reach < kStickMove) return Direction::None;
    s.stickHeld = true;
    // An exact diagonal goes to the vertical: (0.7, 0.7) gives Down.
    if (std::abs(stick.x) > std::abs(stick.y)) return stick.x > 0.0f ? Direction::Right : Direction::Left;
    return stick.y > 0.0f ? Direction::Down : Direction::Up;  // stick y is positive down, as pixels
}

struct FocusCandidate {
    Selectable* selectable = nullptr;
    Vec2 centre{0.0f};
};

// The selectables the focus may reach, each at the centre of its first target, where
// it must be the one a tap would reach.
std::vector<FocusCandidate> FocusCandidates(Service& s) {
    Hit(s, Vec2{-1.0f});  // lays out the targets if needed
    std::vector<FocusCandidate> found;
    // A copy, because Hit is called inside the loop and may replace s.targets.
    const std::vector<Target> targets = s.targets;
    for (const Target& target : targets) {
        Selectable* selectable = HandlerOf(target.object);
        if (!selectable || !selectable->navigable || !selectable->IsInteractable()) continue;
        // A selectable already found is skipped; one whose earlier target was covered at its
        // centre still gets a try with its next target.
        if (std::any_of(found.begin(), found.end(), [&](const FocusCandidate& c) { return c.selectable == selectable; }))
            continue;
        const Vec2 centre = (target.corners[0] + target.corners[1] + target.corners[2] + target.corners[3]) * 0.25f;
        if (HandlerOf(Hit(s, centre)) == selectable) found.push_back({selectable, centre});
    }
    return found;
}

// Tells the previous holder before the new one, so two selectables are not focused at once. Null
// just clears the focus.
void Focus(Service& s, Selectable* selectable) {
    if (Selectable* previous = s.focused.Get()) previous->SetFocused(false);
    s.focused = selectable;
    if (selectable) selectable->SetFocused(true);
}

// Ahead of `from` in `direction`, nearest first, straying sideways counting double.
const FocusCandidate* NextInDirection(const std::vector<FocusCandidate>& candidates, const FocusCandidate& from,
                                      Direction direction) {
    Vec2 axis{0.0f};
    switch (direction) {
        case Direction::Up: axis = {0.0f, -1.0f}; break;
        case Direction::Down: axis = {0.0f, 1.0f}; break;
        case Direction::Left: axis = {-1.0f, 0.0f}; break;
        case Direction::Right: axis = {1.0f, 0.0f}; break;
        case Direction::None: return nullptr;
    }
    const FocusCandidate* best = nullptr;
    float bestScore = 0.0f;
    for (const FocusCandidate& candidate : candidates) {
        const Vec2 d = candidate.centre - from.centre;
        const float along = d.x * axis.x + d.y * axis.y;
        // Less than one pixel ahead does not count, which leaves out neighbours level with the
        // start as well as those behind it.
        if (candidate.selectable == from.selectable || along < 1.0f) continue;
        // The cross product with the unit axis is the sideways distance. Going right, a candidate
        // 100 ahead and 60 aside scores 100 + 120 = 220 and loses to one 200 straight ahead, which
        // scores 200.
        const float score = along + 2.0f * std::abs(d.x * axis.y - d.y * axis.x);
        if (!best || score < bestScore) {
            best = &candidate;
            bestScore = score;
        }
    }
    return best;
}

// The top-most candidate, then the left-most of those level with it.
const FocusCandidate* FirstCandidate(const std::vector<FocusCandidate>& candidates) {
    const FocusCandidate* first = nullptr;
    for (const FocusCandidate& candidate : candidates) {
        // Heights within one pixel count as one row, so rounding does not decide: centres at y 100
        // and 100.5 are level and the smaller x wins.
        const bool higher = first && candidate.centre.y < first->centre.y - 1.0f;
        const bool level = first && std::abs(candidate.centre.y - first->centre.y) <= 1.0f;
        if (!first || higher || (level && candidate.centre.x < first->centre.x)) first = &candidate;
    }
    return first;
}

// A direction wins over the South button in the same frame. The candidates are gathered only when
// there is something to do, since that tests each target's centre.
void Navigate(Service& s) {
    const Direction direction = NavigationInput(s);
    const bool press = Input::GetGamepadButtonDown(GamepadButton::South);
    if (direction == Direction::None && !press) return;
    const std::vector<FocusCandidate> candidates = FocusCandidates(s);
    const auto current = std::find_if(candidates.begin(), candidates.end(),
                                      [&](const FocusCandidate& c) { return c.selectable == s.focused.Get(); });
    if (direction != Direction::None) {
        // With no focus, or a focus that can no longer be reached, any direction starts at the
        // first candidate. With nothing further that way, the focus stays where it is.
        const FocusCandidate* next =
            current == candidates.end() ? FirstCandidate(candidates) : NextInDirection(candidates, *current, direction);
        if (next) Focus(s, next->selectable);
        return;
    }
    if (current == candidates.end()) return;
    const Vec2 centre = current->centre;
    // Down, up and click arrive within one call. If the press merely closed an open list, nothing
    // was recorded and the Release finds no press to end.
    Press(s, false, kControllerPointer, centre);
    Release(s, false, kControllerPointer, centre, true);
}

// The renderer asks for the draw list every frame, at the window's drawable size.
[[maybe_unused]] const bool kUiSourceRegistered = [] {
    Renderer::SetUiSource([](int width, int height) { return &UiSystem::Build(width, height); });
    return true;
}();

}  // namespace


// A size of zero or less is ignored and the last usable one stays.
void UiSystem::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    Service& s = Current();
    s.screen = {static_cast<float>(width), static_cast<float>(height)};
    s.targetsFresh = false;
}

Vec2 UiSystem::ScreenSize() { return Current().screen; }

// The targets from these passes are dropped: Hit makes its own pass, which may be limited to modal
// canvases. An empty window gets an empty list and leaves the stored screen size alone.
const UiDrawList& UiSystem::Build(int width, int height) {
    Service& s = Current();
    s.list.Clear();
    s.list.width = width;
    s.list.height = height;
    if (width <= 0 || height <= 0) return s.list;
    SetScreenSize(width, height);
    const uint64_t bakes = s.assets->GlyphBakes();
    LayoutPass(s, &s.list).Run();
    // An atlas rebuilt for a later text moved the glyphs earlier texts had placed: once
    // every glyph is in, a second pass places them all where they now are.
    if (s.assets->GlyphBakes() != bakes) {
        s.list.Clear();
        LayoutPass(s, &s.list).Run();
    }
    // Broken numbers (a NaN from game data) would reach the GPU as garbage; a quad of no
    // opacity (a faded-out full-screen flash) shows nothing but costs every pixel it covers.
    std::erase_if(s.list.quads, [](const UiQuad& quad) {
        // Written as "not above zero" so that a NaN opacity is dropped too.
        return !(quad.color.a > 0.0f) || !std::all_of(std::begin(quad.corners), std::end(quad.corners), Finite);
    });
    return s.list;
}

// Forces a new layout, since the caller may have changed widgets since the last one; each call
// therefore costs a full walk.
SceneObject* UiSystem::Raycast(Vec2 pixel) {
    Service& s = Current();
    s.targetsFresh = false;
    return Hit(s, pixel);
}

Selectable* UiSystem::HandlerAt(Vec2 pixel) { return HandlerOf(Raycast(pixel)); }

bool UiSystem::PointerOverWidget() { return Current().overWidget; }

UiAssets& UiSystem::Assets() { return *Current().assets; }

void UiSystem::ProcessInput() {
    Service& s = Current();
    // The frame steps have just run and may have moved anything, so the old targets are void.
    s.targetsFresh = false;
    // Held input reaches modal canvases only; with none up the UI sees what the game sees.
    std::optional<Input::RawAccess> raw;
    // Stays in place until the function returns, so it covers the mouse, touch and controller
    // reads below.
    if (Input::IsHeld() && ModalCanvasUp()) raw.emplace();

    const Vec2 mouse = Input::MousePosition();
    SceneObject* over = Hit(s, mouse);
    s.overWidget = over != nullptr;
    Selectable* hover = HandlerOf(over);
    if (Selectable* previous = s.hovered.Get(); previous && previous != hover) previous->SetHighlighted(false);
    s.hovered = hover;
    if (hover) hover->SetHighlighted(true);

    const bool down = Input::GetMouseButtonDown(MouseButton::Left);
    // A button that went down and up within one frame gives a press, then a release, so a quick
    // click is not lost. The frame of the press sends no drag.
    if (down) Press(s, true, -1, mouse);
    if (!down && Input::GetMouseButton(MouseButton::Left)) Drag(s, true, -1, mouse);
    if (Input::GetMouseButtonUp(MouseButton::Left)) Release(s, true, -1, mouse, true);

    for (int i = 0; i < Input::TouchCount(); ++i) {
        const Touch touch = Input::GetTouch(i);
        switch (touch.phase) {
            case TouchPhase::Began: Press(s, false, touch.fingerId, touch.position); break;
            case TouchPhase::Moved: Drag(s, false, touch.fingerId, touch.position); break;
            case TouchPhase::Stationary: break;
            case TouchPhase::Ended: Release(s, false, touch.fingerId, touch.position, true); break;
            case TouchPhase::Canceled: Release(s, false, touch.fingerId, touch.position, false); break;
        }
    }
    Navigate(s);
    // Pressed widgets that went away hold no pointer.
    std::erase_if(s.pointers, [](const Pointer& p) { return !p.pressed.Get(); });
}

// Asks the widget as well, so one that has dropped its focused state by itself is not reported.
Selectable* UiSystem::Focused() {
    Selectable* focused = Current().focused.Get();
    return focused && focused->IsFocused() ? focused : nullptr;
}

void UiSystem::SetFocus(Selectable* selectable) { Focus(Current(), selectable); }

void UiSystem::SetListOpen(Dropdown& dropdown, bool open) {
    Service& s = Current();
    // Removed first in both cases, so a drop-down is listed at most once and a reopened one moves
    // to the end.
    std::erase_if(s.openDropdowns, [&](const Ref<Dropdown>& d) { return d.Get() == &dropdown; });
    if (open) s.openDropdowns.emplace_back(dropdown);
    s.targetsFresh = false;
}

// Current() casts the UiInput slot to UiService, so the object made here is the kind that slot
// must hold.
std::unique_ptr<EngineService> MakeUiService(const std::filesystem::path& assetDirectory) {
    return std::make_unique<UiService>(assetDirectory);
}

}  // namespace engine
