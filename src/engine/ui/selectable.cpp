/*
 * Holds a widget's pressed, highlighted and focused flags, picks the tint they call for, and runs
 * event bindings with a widget's value. The flags change through the setters, and disabling the
 * component clears them.
 */
#include "engine/ui/selectable.h"

#include <variant>

#include "engine/scene/registration.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"

namespace engine {

// Members are listed by hand so the state flags keep their false initialisers. A new setting must
// be added here too, or copies lose it.
Selectable::Selectable(const Selectable& other)
    : Component(other),
      interactable(other.interactable),
      targetGraphic(other.targetGraphic),
      normalColor(other.normalColor),
      highlightedColor(other.highlightedColor),
      pressedColor(other.pressedColor),
      disabledColor(other.disabledColor),
      focusedColor(other.focusedColor),
      navigable(other.navigable) {}

// The order of the tests is the priority: a widget both pressed and focused shows pressedColor.
Color Selectable::CurrentTint() const {
    if (!interactable) return disabledColor;
    if (m_pressed) return pressedColor;
    if (m_focused) return focusedColor;
    if (m_highlighted) return highlightedColor;
    return normalColor;
}

Image* Selectable::TintTarget() const {
    // A reference that was set never falls back to this object's image.
    if (targetGraphic.WasSet()) return targetGraphic.Get();
    return GetComponent<Image>();
}

void Selectable::OnDisable() {
    m_pressed = false;
    m_highlighted = false;
    m_focused = false;
}

void InvokeWith(const Event& event, const Value& argument) {
    // Fills in a copy. Writing into the stored event would make the first argument stick: after
    // 0.3, a later 0.5 would still send 0.3.
    Event calls = event;
    for (Binding& binding : calls)
        if (std::holds_alternative<std::monostate>(binding.argument)) binding.argument = argument;
    Invoke(calls);
}

ENGINE_REGISTER(Selectable, Component) {
    r.Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("normalColor", &Selectable::normalColor)
        .Field("highlightedColor", &Selectable::highlightedColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor)
        .Field("focusedColor", &Selectable::focusedColor)
        .Field("navigable", &Selectable::navigable);
}

}  // namespace engine
