#pragma once
// The options screen (SETTINGS), reached from the main menu and the pause screen and
// left back to the screen it came from. Its game page lists every player option
// (PlayerOptions) as a slider or a button that steps through the values; its
// controls page lists every kit action with its keyboard-and-mouse and controller
// control. Clicking a control listens for the next key or button of that device: a
// control another action had is swapped; Escape, or a click on another of the
// screen's buttons, cancels. Every change is kept and
// applied at once; the reset button brings back every default.
//
// The rows are copies of the screen's row templates (scene data), one per option
// and per action, stacked from the top of their page.

#include <string>

#include "game/core/player_options.h"
#include "game/ui/ui_screen.h"
#include "platform/shooter_kit.h"

namespace game {

class OptionsMenu : public UIScreen {
public:
    /// Where the rows go, stacked from the top: the game page and the controls page.
    engine::Ref<engine::SceneObject> gamePage;
    engine::Ref<engine::SceneObject> controlsPage;
    /// Where the action rows go inside the controls page (empty: the page itself).
    engine::Ref<engine::SceneObject> bindingRows;
    /// Row templates (kept inactive): an option with a Slider, an option with a
    /// Button that steps its value, an action with two Buttons (keyboard, controller).
    engine::Ref<engine::SceneObject> sliderRow;
    engine::Ref<engine::SceneObject> stepRow;
    engine::Ref<engine::SceneObject> bindingRow;
    /// Says what the screen is listening for, or how to change a control.
    engine::Ref<engine::Text> promptText;
    /// The tab buttons' images, tinted to show the page that is up.
    engine::Ref<engine::Image> gameTabImage;
    engine::Ref<engine::Image> controlsTabImage;
    float rowHeight = 46.0f;
    float bindingRowHeight = 34.0f;

    void OnBackButton();
    void OnResetButton();
    void OnGameTabButton();
    void OnControlsTabButton();

    /// Listens for the next control of `slot` to bind to `action`.
    void Listen(kit::InputAction action, kit::BindingSlot slot);
    bool Listening() const { return m_listening; }
    /// Shows every row's current value again.
    void Refresh();
    /// A click that only finished a press the screen already took as a new control.
    bool SwallowClick() const { return m_swallowClicks; }

    static constexpr const char* kIdlePrompt = "CLICK A CONTROL, THEN PRESS THE NEW KEY OR BUTTON";

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDisable() override;
    void OnFrame() override;
    void OnAfterFrame() override;

private:
    void BuildRows();
    void ShowPage(bool controls);
    void StopListening();
    void SetPrompt(const std::string& text);
    bool ClickOnAnotherButton(const kit::InputSource& pressed) const;

    SCREEN_NAME m_returnTo = SCREEN_NAME::MAIN_MENU;
    bool m_built = false;
    bool m_listening = false;
    bool m_swallowClicks = false;
    uint64_t m_listenFrame = 0;
    kit::InputAction m_listenAction = kit::InputAction::Fire;
    kit::BindingSlot m_listenSlot = kit::BindingSlot::Keyboard;
};

/// One option's row: its caption, its control and its value text.
class OptionRow : public engine::Behaviour {
public:
    engine::Ref<OptionsMenu> menu;
    OptionId option = OptionId::MasterVolume;
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> valueText;

    /// The slider moved (its value is the option's).
    void OnSliderChanged(float value);
    /// The step button: a switch flips, a window size moves to the next one.
    void OnStepButton();
    /// Shows the stored value.
    void Show();
};

/// One action's row: its name and its two controls.
class BindingRow : public engine::Behaviour {
public:
    engine::Ref<OptionsMenu> menu;
    kit::InputAction action = kit::InputAction::Fire;
    engine::Ref<engine::Text> keyboardText;
    engine::Ref<engine::Text> gamepadText;

    void OnKeyboardButton();
    void OnGamepadButton();
    /// Shows the bound controls ("..." on the one being listened for).
    void Show(bool listening, kit::BindingSlot slot);
};

/// "MOVE FORWARD" for MoveForward: the action's name as the screen shows it.
std::string ActionCaption(kit::InputAction action);
/// The controls of a slot as the screen shows them ("C / LeftControl", "-" for none).
std::string ControlsText(const std::vector<kit::InputSource>& sources);

}  // namespace game
