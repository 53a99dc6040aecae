#pragma once
// The base of the widgets the pointer works: buttons, sliders, toggles, drop-downs.
// The UI system delivers pointer events to the selectable on the top-most pointer
// target under the pointer, or on its nearest ancestor; only while the selectable is
// interactable (and active and enabled). Its target image is tinted by its state.
// A game controller moves a focus between the navigable selectables on screen and
// presses the focused one (see ui_system.h).

#include "engine/core/engine_object.h"
#include "engine/math/types.h"
#include "engine/scene/binding.h"
#include "engine/scene/component.h"

namespace engine {

class Image;

struct PointerEvent {
    /// -1 for the mouse, -2 for a game controller, else the touch's finger id.
    int pointerId = -1;
    /// Window pixels, top-left origin.
    Vec2 position{0.0f};
};

class Selectable : public Component {
public:
    Selectable() = default;
    /// Copies the settings; the copy is neither pressed nor highlighted.
    Selectable(const Selectable& other);

    bool interactable = true;
    /// The image tinted by the state; empty: the image on this object.
    Ref<Image> targetGraphic;
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// The tint while a controller's focus is on it.
    Color focusedColor{1.0f, 0.86f, 0.45f, 1.0f};
    /// Whether controller focus may move onto it.
    bool navigable = true;

    bool IsInteractable() const { return interactable && IsActiveAndEnabled() && !IsPendingDestroy(); }
    bool IsPressed() const { return m_pressed; }
    bool IsHighlighted() const { return m_highlighted; }
    bool IsFocused() const { return m_focused; }
    /// The multiplier of the target image's colour for the current state.
    Color CurrentTint() const;
    Image* TintTarget() const;

    // UI system side.
    virtual void OnPointerDown(const PointerEvent& /*event*/) {}
    virtual void OnDrag(const PointerEvent& /*event*/) {}
    virtual void OnPointerUp(const PointerEvent& /*event*/) {}
    /// Pointer went down and up on this selectable.
    virtual void OnClick(const PointerEvent& /*event*/) {}
    void SetPressed(bool pressed) { m_pressed = pressed; }
    void SetHighlighted(bool highlighted) { m_highlighted = highlighted; }
    void SetFocused(bool focused) { m_focused = focused; }

protected:
    void OnDisable() override;

private:
    bool m_pressed = false;
    bool m_highlighted = false;
    bool m_focused = false;
};

/// Runs an event's bindings; a binding without an argument of its own is given
/// `argument` (a slider's value, a toggle's state, a drop-down's index).
void InvokeWith(const Event& event, const Value& argument);

}  // namespace engine
