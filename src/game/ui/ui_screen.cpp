/*
 * Picks a transition from the object's components on creation and lets it drive showing and
 * hiding; without one the object is switched on and off directly. The button handlers change the
 * global game status and time scale, then load a scene or ask the UIManager for another screen.
 * Since the time scale is shared by the whole game, the menu, restart and resume handlers set it
 * back to 1.
 */
#include "game/ui/ui_screen.h"

#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"

namespace game {
// The reference is held as a plain Component, so it is cast on each call; with no component the
// cast yields nullptr and callers take their direct path.
IScreenTransition* UIScreen::Transition() const { return dynamic_cast<IScreenTransition*>(tweenBehaviour.Get()); }

void UIScreen::OnCreate() {
    tweenBehaviour = nullptr;
    // The first component that implements IScreenTransition wins; later ones are ignored.
    for (int i = 0; i < Owner().ComponentCount(); ++i) {
        engine::Component& component = Owner().ComponentAt(i);
        if (dynamic_cast<IScreenTransition*>(&component)) {
            tweenBehaviour = &component;
            break;
        }
    }
}

void UIScreen::OnActivate() {
    // isTimeScaleSetZero is read here only when there is no transition; with one, this method
    // leaves the time scale as it is.
    if (IScreenTransition* transition = Transition()) {
        transition->Show();
    } else if (isTimeScaleSetZero) {
        engine::Time::SetTimeScale(0.0f);
        engine::Log::Info("TimeScale 0");
    }
}

void UIScreen::HideScreen() {
    if (IScreenTransition* transition = Transition()) transition->Hide();
    else Owner().SetActive(false);
}

void UIScreen::OnMenuButton() {
    // A screen with isTimeScaleSetZero may have stopped time, so the scale is restored before the
    // scene is loaded.
    engine::Time::SetTimeScale(1.0f);
    PlaySfx("Click");
    GameManager::Instance().gameStatus = GAME_STATUS::BEGIN;
    engine::SceneManager::LoadScene(0);
}

void UIScreen::OnRestartButton() {
    engine::Time::SetTimeScale(1.0f);
    PlaySfx("Click");
    GameManager::Instance().gameStatus = GAME_STATUS::GAME_PLAY;
    // Loading the active scene by its own index starts the same scene again.
    engine::SceneManager::LoadScene(engine::SceneManager::ActiveSceneIndex());
}

void UIScreen::OnResumeButton() {
    PlaySfx("Click");
    GameManager::Instance().gameStatus = GAME_STATUS::GAME_PLAY;
    engine::Time::SetTimeScale(1.0f);
    // Without a manager only the status and the time scale change, and this screen stays up.
    if (UIManager* ui = GameManager::UI.Get()) ui->Show(SCREEN_NAME::GAME_PLAY);
}

void UIScreen::OnOptionsButton() {
    PlaySfx("Click");
    // Unlike the other buttons, this one keeps the game status and time scale, so opening the
    // options from a frozen screen does not set time running.
    if (UIManager* ui = GameManager::UI.Get()) ui->Show(SCREEN_NAME::SETTINGS);
}

// The constant exists only so that its initialiser performs the registration; nothing reads it. A
// new SCREEN_NAME value needs a row here to be known by name.
[[maybe_unused]] static const bool kScreenNames = engine::RegisterEnum<SCREEN_NAME>({
    {"MAIN_MENU", SCREEN_NAME::MAIN_MENU},
    {"SELECTION_MENU", SCREEN_NAME::SELECTION_MENU},
    {"GAME_PLAY", SCREEN_NAME::GAME_PLAY},
    {"PAUSE", SCREEN_NAME::PAUSE},
    {"GAME_OVER", SCREEN_NAME::GAME_OVER},
    {"LEVEL_COMPLETE", SCREEN_NAME::LEVEL_COMPLETE},
    {"LEVEL_SELECTION", SCREEN_NAME::LEVEL_SELECTION},
    {"SETTINGS", SCREEN_NAME::SETTINGS},
    {"LOADING", SCREEN_NAME::LOADING},
    {"MODE_SELECTION", SCREEN_NAME::MODE_SELECTION},
    {"CAR_SELECTION", SCREEN_NAME::CAR_SELECTION},
    {"SCENE_SELECTION", SCREEN_NAME::SCENE_SELECTION},
});

ENGINE_REGISTER(UIScreen, engine::Behaviour) {
    r.Field("Name", &UIScreen::Name).Field("isTimeScaleSetZero", &UIScreen::isTimeScaleSetZero);
    r.Operation("OnMenuButton", &UIScreen::OnMenuButton)
        .Operation("OnRestartButton", &UIScreen::OnRestartButton)
        .Operation("OnResumeButton", &UIScreen::OnResumeButton)
        .Operation("OnOptionsButton", &UIScreen::OnOptionsButton)
        .Operation("HideScreen", &UIScreen::HideScreen);
}

}  // namespace game
