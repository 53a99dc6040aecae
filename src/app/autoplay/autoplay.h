#pragma once
// The autoplay bot: plays the game from the main menu through the input a person
// gives. Before every frame it looks at the game (the shown screens and their
// buttons, the level, the soldiers) and queues that frame's clicks, keys and mouse
// motion: Play, the chosen scene's button, then the levels one after another
// (Continue on the level-complete screen), the close button of any full-screen ad on
// the way, Restart after a death; after the last level Menu, then Exit. It draws only
// from its own generator, so with the fixed clock a run is repeatable and a recording
// of it replays exactly.
//
// It gets stuck when nothing moves on (no kill, no screen or scene change) for 60 s of
// game time, or when the player dies three times in one level; Failure() then says
// where, as one line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/autoplay/bot_controls.h"
#include "app/autoplay/bot_random.h"
#include "app/autoplay/level_player.h"
#include "app/autoplay/screen_clicks.h"

namespace game {
class GameScene;
}

namespace app::autoplay {

struct AutoplaySettings {
    /// The scene to pick on the scene-selection screen ("GameScene-1", ...).
    std::string scene;
    int levels = 1;
    uint64_t seed = 0;
    /// Where the default key bindings are read from.
    std::filesystem::path bindingFile;
};

/// The number of the menu's scene button for a scene ("GameScene-2" → 2), or nullopt.
std::optional<int> SceneButtonNumber(const std::string& scene);

class Autoplay {
public:
    static constexpr double kNoProgressSeconds = 60.0;
    static constexpr int kDeathsPerLevel = 3;

    explicit Autoplay(AutoplaySettings settings);

    /// Looks at the game and queues the next frame's input.
    void BeforeFrame();

    /// The levels won and quit from the main menu.
    bool Finished() const { return m_quitClicked; }
    /// Why the bot stopped ("autoplay: stuck in GameScene-1 level 2: ..."); empty while it plays.
    const std::string& Failure() const { return m_failure; }
    int LevelsWon() const { return m_won; }
    /// Game time the won levels took, together.
    double LevelSeconds() const { return m_levelSeconds; }

private:
    void PlayMenu();
    void PlayGameScene(game::GameScene& level);
    void BeginLevel(game::GameScene& level);
    void OnLevelWon(const game::GameScene& level);
    void Click(engine::Selectable* target);
    void Progress();
    void WatchProgress();
    std::string Where() const;

    AutoplaySettings m_settings;
    BotRandom m_random;
    BotControls m_controls;
    Clicker m_clicker;
    LevelPlayer m_player{m_random};

    int m_sceneIndex = -2;
    engine::Ref<game::GameScene> m_level;
    int m_levelNumber = 0;
    int m_remaining = -1;
    bool m_levelOver = false;
    int m_deaths = 0;
    bool m_deathCounted = false;
    int m_won = 0;
    double m_levelSeconds = 0.0;
    double m_wonAt = 0.0;
    bool m_quitClicked = false;
    // Clicks are a moment apart, as a player's are, so a screen has changed before the next.
    double m_clickedAt = -1.0;
    double m_progressAt = 0.0;
    std::string m_failure;
};

}  // namespace app::autoplay
