/*
 * Each indicator button changes one setting and its picture or caption in the same call. The sound
 * switch and the difficulty live in the shared GameManager, music is the audio system's own pause
 * state, and the controls number stays in this component. OnStart only writes the first displays;
 * after that each handler redraws its own from the value it has just read or stepped.
 */
#include "game/ui/settings_menu.h"

#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

// Runs 1, 2, 3 and back to 1; a number out of range, such as 0 or 7, restarts at 1 too.
int NextInCycle(int number) { return number >= 3 || number < 1 ? 1 : number + 1; }

// An unassigned widget is skipped and the rest of the handler still runs; SetText does the same.
void SetSprite(const engine::Ref<engine::Image>& image, const std::string& sprite) {
    if (engine::Image* widget = image.Get()) widget->sprite = sprite;
}

void SetText(const engine::Ref<engine::Text>& text, const char* value) {
    if (engine::Text* widget = text.Get()) widget->text = value;
}

}  // namespace

// Any number other than 2 and 3 reads as the first style, so the result is never null.
const char* SettingsMenu::ControlsName(int number) {
    switch (number) {
        case 2: return "SINGLE";
        case 3: return "MULTIPLE";
        default: return "ARCADE";
    }
}

// Falls back like ControlsName: 1 and any unknown number read as "EASY".
const char* SettingsMenu::DifficultyName(int number) {
    switch (number) {
        case 2: return "NORMAL";
        case 3: return "HARD";
        default: return "EASY";
    }
}

// Fixed starting displays: they do not consult the current state.
void SettingsMenu::OnStart() {
    SetText(controllerText, ControlsName(1));
    SetText(modeText, DifficultyName(1));
    SetSprite(musicImage, onSprite);
    SetSprite(soundImage, onSprite);
}

void SettingsMenu::OnSoundIndicatorButton() {
    GameManager& state = GameManager::Instance();
    // Chosen from the value before the flip: while sound is on, the click puts up the off picture.
    // With the flip moved above this line, the picture would show the opposite state.
    SetSprite(soundImage, state.isSound ? offSprite : onSprite);
    state.isSound = !state.isSound;
    // Called after the flip, so the new value is in place by then; with no sound manager the
    // switch still changes.
    if (SoundManager* sfx = GameManager::SFX.Get()) sfx->ApplySoundSwitch();
}

void SettingsMenu::OnMusicIndicatorButton() {
    // Read once and kept, so the picture and the new pause state come from the same value: paused
    // gives the on picture and resumes.
    const bool paused = engine::AudioSystem::IsPaused();
    SetSprite(musicImage, paused ? onSprite : offSprite);
    engine::AudioSystem::SetPaused(!paused);
}

void SettingsMenu::OnControlsIndicatorButton() {
    // Stepped before the caption is written, so the text names the new number: from 3 it goes to
    // 1, "ARCADE".
    controllerNumber = NextInCycle(controllerNumber);
    SetText(controllerText, ControlsName(controllerNumber));
}

void SettingsMenu::OnModeIndicatorButton() {
    PlaySfx("Click");
    modeNumber = NextInCycle(modeNumber);
    SetText(modeText, DifficultyName(modeNumber));
    // Handed over after the step, so the game gets the number whose name is on the button, such as
    // 2 with "NORMAL".
    GameManager::Instance().mode = modeNumber;
}

void SettingsMenu::OnMenuButton() {
    PlaySfx("Click");
    ShowScreen(SCREEN_NAME::MAIN_MENU);
}

void SettingsMenu::OnBackButton() {
    PlaySfx("Click");
    ShowScreen(SCREEN_NAME::MAIN_MENU);
}

ENGINE_REGISTER(SettingsMenu, engine::Behaviour) {
    // The two cycle numbers are not among these fields; they start from their initialisers, both
    // 1, which match the captions OnStart writes.
    r.Field("controllerText", &SettingsMenu::controllerText)
        .Field("modeText", &SettingsMenu::modeText)
        .Field("onSprite", &SettingsMenu::onSprite)
        .Field("offSprite", &SettingsMenu::offSprite)
        .Field("soundImage", &SettingsMenu::soundImage)
        .Field("musicImage", &SettingsMenu::musicImage);
    r.Operation("OnSoundIndicatorButton", &SettingsMenu::OnSoundIndicatorButton)
        .Operation("OnMusicIndicatorButton", &SettingsMenu::OnMusicIndicatorButton)
        .Operation("OnControlsIndicatorButton", &SettingsMenu::OnControlsIndicatorButton)
        .Operation("OnModeIndicatorButton", &SettingsMenu::OnModeIndicatorButton)
        .Operation("OnMenuButton", &SettingsMenu::OnMenuButton)
        .Operation("OnBackButton", &SettingsMenu::OnBackButton);
}

ENGINE_REGISTER(SettingsItem, engine::Behaviour) {
    r.Field("normalSprite", &SettingsItem::normalSprite)
        .Field("selectedSprite", &SettingsItem::selectedSprite)
        .Field("buttonImage", &SettingsItem::buttonImage);
}

}  // namespace game
