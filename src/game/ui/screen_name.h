#pragma once
// The names by which screens are shown.

#include <cstdint>

namespace game {

enum class SCREEN_NAME : int32_t {
    MAIN_MENU = 0,
    SELECTION_MENU = 1,
    GAME_PLAY = 2,
    PAUSE = 3,
    GAME_OVER = 4,
    LEVEL_COMPLETE = 5,
    LEVEL_SELECTION = 6,
    SETTINGS = 7,
    LOADING = 8,
    MODE_SELECTION = 9,
    CAR_SELECTION = 10,
    SCENE_SELECTION = 11,
};

}  // namespace game
