/*
 * Hold, Turn and Point only gather what is wanted for the next frame. Send then compares that with
 * what it sent last, queues the differences as input events and clears the wishes. A key therefore
 * stays down only while it is asked for again before each Send, and Hold finds its key in the
 * bindings that ReadBindings loaded.
 */
#include "app/autoplay/bot_controls.h"

#include "engine/core/input_feed.h"
#include "kit/input/kit_input.h"
#include "kit/settings/kit_settings.h"

namespace app::autoplay {

void BotControls::ReadBindings(const std::filesystem::path& bindingFile) {
    m_bindings = kit::InputBindings{};
    m_bindings.LoadDefaults(bindingFile);
    m_bindings.ReadStored();
}

void BotControls::Hold(kit::InputAction action) {
    // The first keyboard or mouse control of the action is the one a player reaches for.
    for (const kit::InputSource& source : m_bindings.Sources(action, kit::BindingSlot::Keyboard)) {
        // A negative code would become a huge index here, so the one upper bound check below
        // rejects it too.
        const auto code = static_cast<size_t>(source.code);
        if (source.kind == kit::SourceKind::Key && code < kKeys) {
            m_wanted.keys[code] = true;
            return;
        }
        if (source.kind == kit::SourceKind::Mouse && code < kMouseButtons) {
            m_wanted.mouse[code] = true;
            return;
        }
    }
}

void BotControls::Turn(engine::Vec2 degrees) {
    const float perPixel = kit::KitInput::kMouseDegreesPerPixel *
                           kit::KitSettings::LookSensitivityFor(kit::InputDevice::KeyboardMouse);
    // With 0.1 degrees per pixel, 10 degrees up gives a y of -100 pixels, or +100 when the look is
    // inverted.
    const float up = kit::KitSettings::GetInvertLook() ? -degrees.y : degrees.y;
    // Mouse motion is y down; looking up is motion up.
    m_turnPixels += engine::Vec2{degrees.x, -up} / perPixel;
}

void BotControls::Point(engine::Vec2 pixel, bool leftDown) {
    m_pointing = true;
    m_pointer = pixel;
    if (leftDown) m_wanted.mouse[static_cast<size_t>(engine::MouseButton::Left)] = true;
}

void BotControls::Send() {
    // The pointer moves before the button events go out, so a press lands on the new pixel.
    if (m_pointing && m_pointer != m_sentPointer) {
        engine::InputFeed::MouseMoveEvent(m_pointer);
        m_sentPointer = m_pointer;
    }
    if (m_turnPixels.x != 0.0f || m_turnPixels.y != 0.0f) engine::InputFeed::MouseMotionEvent(m_turnPixels);
    for (size_t i = 0; i < kKeys; ++i)
        if (m_wanted.keys[i] != m_sent.keys[i]) engine::InputFeed::KeyEvent(static_cast<engine::Key>(i), m_wanted.keys[i]);
    for (size_t i = 0; i < kMouseButtons; ++i)
        if (m_wanted.mouse[i] != m_sent.mouse[i])
            engine::InputFeed::MouseButtonEvent(static_cast<engine::MouseButton>(i), m_wanted.mouse[i]);
    m_sent = m_wanted;
    m_wanted = Sources{};
    m_turnPixels = engine::Vec2{0.0f};
    m_pointing = false;
}

}  // namespace app::autoplay
