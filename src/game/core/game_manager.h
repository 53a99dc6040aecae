#pragma once
// The game state that outlives scene loads, and the class-wide references through
// which a scene's parts find its screen manager, level-flow controller and sound player.

#include "game/core/game_enums.h"
#include "game/core/singleton.h"

namespace game {

class UIManager;
class GameController;
class SoundManager;

class GameManager : public Singleton<GameManager> {
public:
    int currentLevel = 1;
    int interstitialAdCounter = 0;
    GAME_STATUS gameStatus = GAME_STATUS::BEGIN;
    bool isSound = true;
    GAME_MODE GameMode = GAME_MODE::LEVELS;
    int selectedGun = 1;
    int initGun = 1;
    int mode = 1;
    int gameScene = 1;
    /// The mission level chosen on the level list for the next game scene; 0 on the
    /// career and free-ride roads (the main menu clears it).
    int missionLevel = 0;
    /// Points scored in the level being played; cleared when a game scene is created.
    int levelScore = 0;

    // Overwritten by each loaded scene's components in their creation steps; a
    // reference to a component of an unloaded scene reads empty.
    static inline engine::Ref<UIManager> UI;
    static inline engine::Ref<GameController> CONTROLLER;
    static inline engine::Ref<SoundManager> SFX;
};

}  // namespace game
