/*
 * Books a won level and shows the result. Activation does the work in order: sound, career level,
 * mission stars, score, then the delayed advertisement request. The stored values change as the
 * screen comes up, not when the player continues, so one win must activate it just once.
 * Continuing picks the mission to play and reloads the active scene.
 */
#include "game/ui/level_complete.h"

#include <algorithm>

#include "game/audio/sound_manager.h"
#include "game/core/app_constants.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/game_rules.h"
#include "game/core/game_scene.h"
#include "game/core/stored_values.h"
#include "game/ui/interstitial.h"
#include "game/ui/interstitial_screens.h"

namespace game {
namespace {

// The panel, its child and the text component must all be found. Otherwise the path is logged and
// null returned, and SetText later skips that empty reference.
engine::Text* AchievementText(const engine::SceneObject& screen, const char* childName) {
    const engine::SceneObject* panel = screen.FindChild("AchievmentBg");
    const engine::SceneObject* child = panel ? panel->FindChild(childName) : nullptr;
    engine::Text* text = child ? child->GetComponent<engine::Text>() : nullptr;
    if (!text) engine::Log::Error("LevelComplete on '" + screen.name + "': no text at AchievmentBg/" + childName);
    return text;
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* widget = text.Get()) widget->text = value;
}

}  // namespace

void LevelComplete::OnCreate() {
    UIScreen::OnCreate();
    careerText = AchievementText(Owner(), "CareerText");
    scoreUI = AchievementText(Owner(), "Score");
    coinsUI = AchievementText(Owner(), "CollectedCoins");
}

void LevelComplete::OnActivate() {
    UIScreen::OnActivate();
    if (SoundManager* sfx = GameManager::SFX.Get()) {
        sfx->StopAll();
        sfx->Play("Success", false);
    }
    BookCareerLevel();
    BookMission();
    SetText(scoreUI, std::to_string(GameManager::Instance().levelScore));
    StartRoutine(ShowAdsAfter(kAdDelay, Name), "ShowAds");
}

// The key is made from the current game scene, so each scene number counts its own wins. A stored
// 4 becomes 5, and both the level text and the coins are worked out from the 5.
void LevelComplete::BookCareerLevel() {
    const std::string key = NumberedKey(AppConstants::LEVEL, GameManager::Instance().gameScene);
    const int before = engine::Preferences::GetInt(key);
    engine::Log::Info(std::to_string(before));
    const int level = before + 1;
    SetText(careerText, std::to_string(level));
    engine::Preferences::SetInt(key, level);
    engine::Log::Info(std::to_string(engine::Preferences::GetInt(key)));
    SetText(coinsUI, std::to_string(rules::CoinsFor(level)));
}

void LevelComplete::BookMission() {
    const int mission = GameManager::Instance().missionLevel;
    // The row is switched before the early return, so a career win also hides stars left showing
    // by the scene.
    if (engine::SceneObject* row = starsRow.Get()) row->SetActive(mission > 0);
    if (mission <= 0) return;
    const GameController* controller = GameManager::CONTROLLER.Get();
    const GameScene* scene = controller ? controller->ThisScene.Get() : nullptr;
    // Measured in game time: a level started at 12 and won at 95 took 83 seconds. Without a scene
    // the time counts as 0.
    const double seconds = scene ? engine::Time::GameTime() - scene->levelStartTime : 0.0;
    const int stars = rules::StarsFor(mission, seconds);
    // The win is booked here, before the player can press continue, which reads the unlocked level
    // to choose the next mission.
    rules::BookMissionWin(mission, stars);
    SetText(starsText, std::to_string(stars));
}

void LevelComplete::ShowAds() { RequestInterstitial(); }

// The next mission is capped by what is open: after mission 3 with 4 unlocked it is min(4, 4) = 4,
// but with 3 as the highest it stays 3. Mission 0, the career road, is left alone.
void LevelComplete::OnContinueButton() {
    PlaySfx("Click");
    GameManager& state = GameManager::Instance();
    state.gameStatus = GAME_STATUS::GAME_PLAY;
    // The next mission, once it is open; the career road simply plays its next level.
    if (state.missionLevel > 0) state.missionLevel = std::min(state.missionLevel + 1, rules::UnlockedMissionLevel());
    // The time scale is set back to normal before the load, so the new level does not start with a
    // scale left from this one.
    engine::Time::SetTimeScale(1.0f);
    engine::SceneManager::LoadScene(engine::SceneManager::ActiveSceneIndex());
}

ENGINE_REGISTER(LevelComplete, UIScreen) {
    r.Field("starsText", &LevelComplete::starsText).Field("starsRow", &LevelComplete::starsRow);
    r.Operation("ShowAds", &LevelComplete::ShowAds).Operation("OnContinueButton", &LevelComplete::OnContinueButton);
}

}  // namespace game
