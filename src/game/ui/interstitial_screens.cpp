/*
 * Silences the game when the pause or game-over screen comes up and starts a delayed advertisement
 * request. Both screens share one routine and differ in their delay and in the failure sound.
 * Their ShowAds operations skip the wait and the screen check.
 */
#include "game/ui/interstitial_screens.h"

#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/ui/interstitial.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

void StopAllSounds() {
    if (SoundManager* sfx = GameManager::SFX.Get()) sfx->StopAll();
}

}  // namespace

engine::Routine ShowAdsAfter(float seconds, SCREEN_NAME screen) {
    co_await engine::WaitUnscaled(seconds);
    // A screen still hiding (its transition may run on frozen game time) has been left.
    const UIManager* ui = GameManager::UI.Get();
    // Without a UI manager there is no current screen to compare, so the request goes ahead.
    if (ui && ui->CurrentScreen != screen) co_return;
    RequestInterstitial();
}

void GamePause::OnActivate() {
    UIScreen::OnActivate();
    StopAllSounds();
    StartRoutine(ShowAdsAfter(kAdDelay, Name), "ShowAds");
}

void GamePause::ShowAds() { RequestInterstitial(); }

void GameOver::OnActivate() {
    UIScreen::OnActivate();
    StopAllSounds();
    // Played after the stop, which would otherwise cut it off.
    PlaySfx("Failure");
    StartRoutine(ShowAdsAfter(kAdDelay, Name), "ShowAds");
}

void GameOver::ShowAds() { RequestInterstitial(); }

ENGINE_REGISTER(GamePause, UIScreen) { r.Operation("ShowAds", &GamePause::ShowAds); }

ENGINE_REGISTER(GameOver, UIScreen) { r.Operation("ShowAds", &GameOver::ShowAds); }

}  // namespace game
