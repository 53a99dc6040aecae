/*
 * Each screen change goes through Show, which hides the screen remembered in CurrentScreen and
 * activates the requested one; the activated screen then runs its own OnActivate. The manager
 * publishes itself as GameManager::UI on creation, so other code reaches it through that
 * reference.
 */
#include "game/ui/ui_manager.h"

#include "game/core/game_manager.h"

namespace game {

void UIManager::OnCreate() {
    GameManager::UI = this;
    CurrentScreen = SCREEN_NAME::MAIN_MENU;
    LastScreen = SCREEN_NAME::MAIN_MENU;
}

void UIManager::OnStart() {
    // The main menu is opened automatically only in the scene with index 0.
    if (engine::SceneManager::ActiveSceneIndex() != 0) return;
    if (UIManager* ui = GameManager::UI.Get()) ui->Show(SCREEN_NAME::MAIN_MENU);
}

UIScreen* UIManager::GetUI(SCREEN_NAME sName) const {
    for (const auto& screen : UI_LIST)
        if (screen && screen->Name == sName) return screen.Get();
    return nullptr;
}

void UIManager::Show(SCREEN_NAME sName) {
    UIScreen* target = GetUI(sName);
    if (!target) {
        engine::Log::Error("UIManager: no screen named " + engine::EnumName(sName) + " on '" + Owner().name + "'");
        return;
    }
    // Written only after the lookup has succeeded. Going from MAIN_MENU to SETTINGS leaves
    // LastScreen at MAIN_MENU and CurrentScreen at SETTINGS.
    LastScreen = CurrentScreen;
    CurrentScreen = target->Name;
    // Hiding comes before activation, so showing the current screen again, when it has no
    // transition, switches it off and on instead of leaving it off.
    if (UIScreen* previous = GetUI(LastScreen)) previous->HideScreen();
    target->Owner().SetActive(true);
}

void ShowScreen(SCREEN_NAME name) {
    if (UIManager* ui = GameManager::UI.Get()) ui->Show(name);
}

ENGINE_REGISTER(UIManager, engine::Behaviour) {
    r.Field("UI_LIST", &UIManager::UI_LIST);
    r.Operation("Show", &UIManager::ShowNumber);
}

}  // namespace game
