/*
 * Finds widgets on the canvases now shown and clicks them through the bot's mouse. The searches
 * share one walk over the root canvases, which ends in effect at the first hit. A click is spread
 * over several frames: Click stores the target, then each Step checks through ClickPoint that it
 * can still be hit and moves the click on by one stage.
 */
#include "app/autoplay/screen_clicks.h"

#include <functional>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace app::autoplay {
namespace {

/// Visits the active objects under the shown root canvases (`modalOnly`: under modal
/// ones only) until `visit` returns true.
void VisitShownWidgets(bool modalOnly, const std::function<bool(engine::SceneObject&)>& visit) {
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine) return;
    bool done = false;
    // Neither walk is broken off after a hit, so both callbacks test `done` and do nothing more
    // once it is set.
    engine->Lists().Of<engine::Canvas>().ForEach([&](engine::Canvas& canvas) {
        if (done || (modalOnly && !canvas.modal)) return;
        // A canvas under another is visited with its root.
        if (engine::RootCanvasOf(canvas.Owner()) != &canvas) return;
        canvas.Owner().VisitTree([&](engine::SceneObject& object) {
            if (!done && object.ActiveInHierarchy()) done = visit(object);
        });
    });
}

// Without an argument any binding of the operation matches; with one, a binding whose argument
// differs is passed over and the later ones are still tried.
bool RunsOperation(const engine::Button& button, std::string_view operation, std::optional<int> argument) {
    for (const engine::Binding& binding : button.onClick) {
        if (binding.operation != operation) continue;
        if (!argument || engine::ValueAsInt(binding.argument) == *argument) return true;
    }
    return false;
}

}  // namespace

engine::Button* FindButton(std::string_view operation, std::optional<int> argument) {
    engine::Button* found = nullptr;
    VisitShownWidgets(false, [&](engine::SceneObject& object) {
        for (engine::Button* button : object.GetComponents<engine::Button>())
            if (button->IsInteractable() && RunsOperation(*button, operation, argument)) found = button;
        return found != nullptr;
    });
    return found;
}

engine::Selectable* FindOnModalCanvas(std::string_view name) {
    engine::Selectable* found = nullptr;
    VisitShownWidgets(true, [&](engine::SceneObject& object) {
        if (object.name != name) return false;
        engine::Selectable* selectable = object.GetComponent<engine::Selectable>();
        // A widget of that name that cannot be used does not end the search, as a later object may
        // share the name.
        if (selectable && selectable->IsInteractable()) found = selectable;
        return found != nullptr;
    });
    return found;
}

bool ModalCanvasShown() {
    bool shown = false;
    // The assignment is meant: it records the hit and ends the visit at the first active object.
    VisitShownWidgets(true, [&](engine::SceneObject&) { return shown = true; });
    return shown;
}

std::optional<engine::Vec2> ClickPoint(engine::Selectable& target) {
    const engine::RectTransform* rect = target.Owner().GetComponent<engine::RectTransform>();
    if (!rect || !target.IsInteractable()) return std::nullopt;
    const auto corners = rect->ScreenCorners();
    // Opposite corners at (100, 200) and (300, 260) give the centre (200, 230).
    const engine::Vec2 centre = (corners[0] + corners[2]) * 0.5f;
    const engine::Vec2 screen = engine::UiSystem::ScreenSize();
    if (centre.x < 0.0f || centre.y < 0.0f || centre.x >= screen.x || centre.y >= screen.y) return std::nullopt;
    // Another widget may lie over the centre and would take the click instead.
    if (engine::UiSystem::HandlerAt(centre) != &target) return std::nullopt;
    return centre;
}

void Clicker::Click(engine::Selectable& target) {
    if (Busy()) return;
    m_target = &target;
    m_stage = Stage::Pointed;
    // ClickPoint returns no negative pixel, so this never matches and the first Step only moves
    // the pointer.
    m_pixel = engine::Vec2{-1.0f};
}

void Clicker::Step(BotControls& controls) {
    engine::Selectable* target = m_target.Get();
    const std::optional<engine::Vec2> pixel = target ? ClickPoint(*target) : std::nullopt;
    if (!pixel) {
        // Gone, hidden or covered: a click begun on it is let go elsewhere.
        if (m_stage == Stage::Pressed) controls.Point(m_pixel, false);
        m_stage = Stage::Idle;
        return;
    }
    // For a button resting at (200, 230), the first Step points there, the second presses and the
    // third releases. Had it slid to (210, 230) by the second, that Step would only move the
    // pointer and the wait would start over.
    switch (m_stage) {
        case Stage::Pointed:
            // The widget must stand still for a frame (a screen sliding in) before the press.
            if (*pixel == m_pixel) {
                controls.Point(m_pixel, true);
                m_stage = Stage::Pressed;
            } else {
                m_pixel = *pixel;
                controls.Point(m_pixel, false);
            }
            break;
        case Stage::Pressed:
            controls.Point(m_pixel, false);
            m_stage = Stage::Idle;
            break;
        case Stage::Idle: break;
    }
}

}  // namespace app::autoplay
