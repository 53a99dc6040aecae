#pragma once
// The settings panel beside the main menu (not a screen): sound and music switches,
// a controls style and a difficulty, each a button that shows its state. Nothing here
// is stored: the panel starts afresh with the menu scene.

#include <string>

#include "platform/engine.h"

namespace game {

class SettingsMenu : public engine::Behaviour {
public:
    engine::Ref<engine::Text> controllerText;
    engine::Ref<engine::Text> modeText;
    /// The two indicator pictures (paths under the assets).
    std::string onSprite;
    std::string offSprite;
    engine::Ref<engine::Image> soundImage;
    engine::Ref<engine::Image> musicImage;
    /// 1 "EASY", 2 "NORMAL", 3 "HARD".
    int modeNumber = 1;
    /// 1 "ARCADE", 2 "SINGLE", 3 "MULTIPLE".
    int controllerNumber = 1;

    /// Flips the game's sound switch; the sound effects follow it, music does not.
    void OnSoundIndicatorButton();
    /// Pauses or resumes all audio output.
    void OnMusicIndicatorButton();
    void OnControlsIndicatorButton();
    void OnModeIndicatorButton();
    void OnMenuButton();
    void OnBackButton();

    static const char* ControlsName(int number);
    static const char* DifficultyName(int number);

protected:
    void OnStart() override;
};

/// A settings button's two looks; scene data only.
class SettingsItem : public engine::Behaviour {
public:
    std::string normalSprite;
    std::string selectedSprite;
    engine::Ref<engine::Image> buttonImage;
};

}  // namespace game
