#pragma once
// Whether a character may be played, and where play leads. Shared by the selection
// menu and the car-selection screen.

namespace game {

/// Characters 0 to 3 are always allowed (0: none chosen yet); 4, 5 and 6 when their
/// stored flag ("IS_LOCKED_CAR" + number, 1 meaning available) holds 1; 7 and above never.
bool PlayAllowed(int car);

/// Sets the status to GAME_PLAY and routes by game mode: free ride → LOADING;
/// missions → LOADING once a mission level is chosen, else LEVEL_SELECTION.
void StartPlayRoute();

}  // namespace game
