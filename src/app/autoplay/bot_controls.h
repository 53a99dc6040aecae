#pragma once
// The bot's hands. What it wants held, turned and clicked in the next frame becomes
// the events a keyboard and mouse would send, queued through the input feed before
// that frame: a press or release only where the wanted state changed, the turn as
// mouse motion. Actions go through the keys the player's bindings name, so the bot
// plays with whatever the player rebound.

#include <array>
#include <filesystem>

#include "engine/core/input.h"
#include "kit/input/input_action.h"
#include "kit/input/input_bindings.h"

namespace app::autoplay {

class BotControls {
public:
    /// Reads the bindings afresh (the defaults of the assets, then the stored choices).
    void ReadBindings(const std::filesystem::path& bindingFile);

    /// Holds `action` down during the next frame; what is not held is released.
    void Hold(kit::InputAction action);
    /// Turns the view by `degrees` (x right, y up) as the mouse would, by the stored
    /// look sensitivity and invert setting.
    void Turn(engine::Vec2 degrees);
    /// Puts the pointer on a window pixel, the left button down or up.
    void Point(engine::Vec2 pixel, bool leftDown);

    /// Queues the next frame's events and starts wanting nothing again.
    void Send();

private:
    static constexpr size_t kKeys = static_cast<size_t>(engine::Key::Count);
    static constexpr size_t kMouseButtons = 3;
    struct Sources {
        std::array<bool, kKeys> keys{};
        std::array<bool, kMouseButtons> mouse{};
    };

    kit::InputBindings m_bindings;
    Sources m_wanted;
    Sources m_sent;
    engine::Vec2 m_turnPixels{0.0f};
    bool m_pointing = false;
    engine::Vec2 m_pointer{0.0f};
    engine::Vec2 m_sentPointer{-1.0f};
};

}  // namespace app::autoplay
