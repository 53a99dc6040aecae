/*
 * Toggles the text widget's own enabled flag and not the whole object, so OnFrame keeps listening
 * for the key while the text is hidden.
 */
#include "game/ui/controls_helper.h"

namespace game {

void ControlsHelper::OnCreate() {
    helpText = GetComponent<engine::Text>();
    if (engine::Text* text = helpText.Get()) text->SetEnabled(false);
    else engine::Log::Error("ControlsHelper on '" + Owner().name + "': no text widget on the object");
}

void ControlsHelper::OnFrame() {
    // Reacts to the press alone, so holding the key toggles once.
    if (!engine::Input::GetKeyDown(engine::Key::F1)) return;
    if (engine::Text* text = helpText.Get()) text->SetEnabled(!text->Enabled());
}

ENGINE_REGISTER(ControlsHelper, engine::Behaviour) {}

}  // namespace game
