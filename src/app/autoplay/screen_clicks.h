#pragma once
// Finding what a player would click on the screens, and clicking it the way a mouse
// does: the pointer moves onto the widget, the button goes down in the next frame and
// up in the one after. Widgets are found in the trees of the shown canvases only.

#include <optional>
#include <string_view>

#include "app/autoplay/bot_controls.h"
#include "engine/core/engine_object.h"
#include "engine/ui/button.h"

namespace app::autoplay {

/// The shown, interactable button whose click runs `operation` (with `argument` as
/// its integer argument when one is given), or nullptr.
engine::Button* FindButton(std::string_view operation, std::optional<int> argument = std::nullopt);
/// The shown, interactable selectable called `name` on a modal canvas (the close
/// button of a full-screen ad), or nullptr.
engine::Selectable* FindOnModalCanvas(std::string_view name);
/// True while a modal canvas is shown.
bool ModalCanvasShown();
/// The window pixel where a click reaches `target` now (the centre of its rectangle,
/// when nothing lies over it there), or nullopt.
std::optional<engine::Vec2> ClickPoint(engine::Selectable& target);

class Clicker {
public:
    bool Busy() const { return m_stage != Stage::Idle; }
    /// Starts clicking `target` (ignored while a click is under way).
    void Click(engine::Selectable& target);
    /// Moves the click on by one frame. A widget that moved or is covered is pointed at
    /// again; one that went away ends the click.
    void Step(BotControls& controls);

private:
    enum class Stage { Idle, Pointed, Pressed };
    engine::Ref<engine::Selectable> m_target;
    Stage m_stage = Stage::Idle;
    engine::Vec2 m_pixel{0.0f};
};

}  // namespace app::autoplay
