/*
 * Keeps an on/off state and shows it by enabling or disabling a mark image. A click flips the
 * state through SetIsOn, which runs the bindings only on a real change; the `isOn` property sets
 * state and mark silently.
 */
#include "engine/ui/toggle.h"

#include "engine/scene/registration.h"
#include "engine/ui/image.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    if (on == m_isOn) return;
    SetIsOnWithoutNotify(on);
    InvokeWith(onValueChanged, m_isOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    m_isOn = on;
    UpdateGraphic();
}

void Toggle::OnClick(const PointerEvent&) { SetIsOn(!m_isOn); }

// Brings the mark into line with a state that was set while `graphic` was still empty.
void Toggle::OnActivate() {
    Selectable::OnActivate();
    UpdateGraphic();
}

void Toggle::UpdateGraphic() {
    if (Image* mark = graphic.Get(); mark && mark->Enabled() != m_isOn) mark->SetEnabled(m_isOn);
}

ENGINE_REGISTER(Toggle, Selectable) {
    r.Field("graphic", &Toggle::graphic)
        .Property("isOn", &Toggle::SetIsOnWithoutNotify)
        .Field("onValueChanged", &Toggle::onValueChanged);
    r.Operation("SetIsOn", &Toggle::SetIsOn);
}

}  // namespace engine
