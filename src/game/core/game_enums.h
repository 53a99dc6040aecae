#pragma once
// The game's flow status and mode.

#include <cstdint>

namespace game {

enum class GAME_STATUS : int32_t { BEGIN = 0, GAME_OVER = 1, SUCCESS = 2, PAUSE = 3, GAME_PLAY = 4, SELECTION = 5 };

enum class GAME_MODE : int32_t { FREE_RIDE = 0, LEVELS = 1 };

}  // namespace game
