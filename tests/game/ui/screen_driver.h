#pragma once
// Drives the game's real scenes as a player would: finds a widget by its path under
// the scene's canvas and clicks, taps or presses it at its place on the screen.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"
#include "stage.h"

namespace test {

/// The object at a path of names from a root object ("Canvas/MainMenu/PlayButton");
/// nullptr when any step is missing.
engine::SceneObject* ObjectAt(std::string_view path);

/// The centre of a widget in window pixels (its rectangle's corners averaged).
engine::Vec2 CentreOf(const engine::SceneObject& widget);

enum class Pointer { Mouse, Touch };

class ScreenDriver {
public:
    explicit ScreenDriver(Stage& stage) : m_stage(stage) {}

    /// Presses and releases the mouse (or a finger) on the widget at `path`, then lets
    /// `settle` seconds pass so that screen transitions end. Fails the test when the
    /// widget is missing. Returns the screen current right after the click.
    game::SCREEN_NAME Click(std::string_view path, Pointer pointer = Pointer::Mouse, double settle = 0.6);
    /// Runs frames until the loaded scene is `scene` (at most `seconds`); false if not.
    bool WaitForScene(std::string_view scene, double seconds = 10.0);
    game::SCREEN_NAME Current() const;
    game::GameManager& State() const { return game::GameManager::Instance(); }

private:
    Stage& m_stage;
    int m_finger = 0;
};

}  // namespace test
