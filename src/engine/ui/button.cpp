/*
 * Sends pointer clicks and the registered Press operation through one check, so onClick fires only
 * while interactable.
 */
#include "engine/ui/button.h"

#include "engine/scene/registration.h"

namespace engine {

void Button::Press() {
    if (IsInteractable()) Invoke(onClick);
}

void Button::OnClick(const PointerEvent&) { Press(); }

ENGINE_REGISTER(Button, Selectable) {
    r.Field("onClick", &Button::onClick);
    r.Operation("Press", &Button::Press);
}

}  // namespace engine
