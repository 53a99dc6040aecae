/*
 * Counts down in one-second steps inside a routine, writes the time to the text widget on its own
 * object, and starts the game-over routine on reaching zero in play.
 */
#include "game/core/timer.h"

#include "game/core/game_controller.h"
#include "game/core/game_manager.h"

namespace game {
namespace {

/// mm:ss: the five characters from index 3 of the time span's hh:mm:ss form.
std::string MinutesAndSeconds(float seconds) {
    const std::string span = engine::FormatTimeSpanSeconds(seconds);
    // "00:02:05" gives "02:05"; the hours are dropped, and a text too short to cut is returned
    // whole.
    return span.size() > 3 ? span.substr(3, 5) : span;
}

}  // namespace

void Timer::OnCreate() { GUITimer = GetComponent<engine::Text>(); }

engine::Routine Timer::StartTime() {
    while (RemainingTime > 0.0f) {
        co_await engine::WaitSeconds(1.0f);
        if (!IsPause) RemainingTime -= 1.0f;
        if (engine::Text* text = GUITimer.Get()) text->text = MinutesAndSeconds(RemainingTime);
        // The loop condition fails after this step, so one countdown starts the routine at most
        // once.
        if (RemainingTime == 0.0f && GameManager::Instance().gameStatus == GAME_STATUS::GAME_PLAY) {
            if (GameController* controller = GameManager::CONTROLLER.Get()) StartRoutine(controller->GameOver(), "GameOver");
        }
    }
}

ENGINE_REGISTER(Timer, engine::Behaviour) { r.Routine("StartTime", &Timer::StartTime); }

}  // namespace game
