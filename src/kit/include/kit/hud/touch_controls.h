#pragma once
// The on-screen touch controls: the move stick with its knob and the fire, zoom,
// reload and jump buttons. They are shown only while the player's last input was a
// touch; their places on screen are the touch input's layout, so what the player sees
// is where the input listens. Sits on the object that holds them, under the HUD canvas.

#include "platform/engine.h"

namespace kit {

class TouchControls : public engine::Behaviour {
public:
    engine::Ref<engine::RectTransform> stick;
    engine::Ref<engine::RectTransform> knob;
    engine::Ref<engine::RectTransform> fireButton, zoomButton, reloadButton, jumpButton;
    /// Colour of a button while held (or, for zoom, while on); others keep their own.
    engine::Color pressedColor{1.0f, 0.8f, 0.3f, 0.8f};

protected:
    void OnStart() override;
    void OnAfterFrame() override;

private:
    void ShowControls(bool shown);
    void PublishLayout();
    void Tint(const engine::Ref<engine::RectTransform>& button, bool pressed, engine::Color idle);

    bool m_shown = true;
    engine::Vec2 m_laidOutFor{0.0f};
    engine::Color m_idleColor{1.0f, 1.0f, 1.0f, 0.35f};
};

}  // namespace kit
