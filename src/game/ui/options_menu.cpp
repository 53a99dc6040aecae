/*
 * Builds the options screen from row templates, edits player options and rebinds controls.
 * Creation makes one row per option and one per input action; rows refer back to the menu and are
 * found again by their components when everything is redrawn. A rebind spans several frames: a row
 * calls Listen, OnFrame waits for a new press and stores it, and OnAfterFrame keeps clicks
 * swallowed until the press is released. While listening, Escape cancels the wait; otherwise it
 * leaves the screen.
 */
#include "game/ui/options_menu.h"

#include <cctype>
#include <cmath>

#include "game/audio/sound_manager.h"
#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

using kit::BindingSlot;
using kit::InputAction;

// The "up" colour belongs to the tab whose page is showing, the "down" colour to the other one.
const engine::Color kTabUp{0.16f, 0.42f, 0.75f, 1.0f};
const engine::Color kTabDown{0.22f, 0.25f, 0.32f, 1.0f};

kit::InputBindings& Bindings() { return kit::KitInput::Bindings(); }

// Gives null when the child or its text is missing, so callers check before writing.
engine::Text* TextOf(engine::SceneObject& row, const char* child) {
    engine::SceneObject* found = row.FindChild(child);
    return found ? found->GetComponentInChildren<engine::Text>(true) : nullptr;
}

// Handlers copied from the template are dropped, leaving one that calls the named operation on the
// row. Component and operation are plain strings and must match the names registered at the end of
// the file; a child without a button is skipped.
void Bind(engine::SceneObject& row, const char* child, const char* component, const char* operation) {
    engine::SceneObject* found = row.FindChild(child);
    engine::Button* button = found ? found->GetComponent<engine::Button>() : nullptr;
    if (!button) return;
    button->onClick.clear();
    button->onClick.push_back({&row, component, operation, {}});
}

/// A copy of `source` placed as row `index` of `page`, from its top.
engine::SceneObject& PlaceRow(const engine::SceneObject& source, engine::SceneObject& page, int index, float height) {
    engine::SceneObject& copy = engine::Instantiate(source, engine::Vec3(0.0f), engine::kQuatIdentity, &page);
    copy.GetTransform().SetLocalPosition(engine::Vec3(0.0f));
    if (auto* rect = copy.GetComponent<engine::RectTransform>()) {
        // Anchored to the top edge and stretched across the page, so the width difference is 0 and
        // the offset goes downwards: with height 50, row 2 sits at -100.
        rect->anchorMin = {0.0f, 1.0f};
        rect->anchorMax = {1.0f, 1.0f};
        rect->pivot = {0.5f, 1.0f};
        rect->sizeDelta = {0.0f, height};
        rect->anchoredPosition = {0.0f, -height * static_cast<float>(index)};
    }
    return copy;
}

}  // namespace

// A space goes before each capital except the first letter, then everything is upper-cased:
// "MoveLeft" becomes "MOVE LEFT".
std::string ActionCaption(InputAction action) {
    std::string caption;
    for (char c : kit::InputActionName(action)) {
        if (std::isupper(static_cast<unsigned char>(c)) && !caption.empty()) caption += ' ';
        caption += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return caption;
}

// Two sources read "A / B"; an empty list gives "-" so the button is not left blank.
std::string ControlsText(const std::vector<kit::InputSource>& sources) {
    std::string text;
    for (const kit::InputSource& source : sources) text += (text.empty() ? "" : " / ") + source.Name();
    return text.empty() ? "-" : text;
}

void OptionsMenu::OnCreate() {
    UIScreen::OnCreate();
    BuildRows();
}

void OptionsMenu::BuildRows() {
    if (m_built) return;
    // Set before the checks, so a screen with missing templates logs its error once and is not
    // tried again.
    m_built = true;
    engine::SceneObject* game = gamePage.Get();
    // When a separate parent for the rows is set, they go there instead of straight onto the
    // controls page. Refresh makes the same choice and must stay in step, or it would not find the
    // rows.
    engine::SceneObject* controls = bindingRows ? bindingRows.Get() : controlsPage.Get();
    const engine::SceneObject* sliderTemplate = sliderRow.Get();
    const engine::SceneObject* stepTemplate = stepRow.Get();
    const engine::SceneObject* bindingTemplate = bindingRow.Get();
    if (!game || !controls || !sliderTemplate || !stepTemplate || !bindingTemplate) {
        engine::Log::Error("OptionsMenu on '" + Owner().name + "': pages or row templates not set");
        return;
    }
    int index = 0;
    for (const OptionInfo& info : PlayerOptions::All()) {
        const bool isSlider = info.kind == OptionKind::Slider;
        engine::SceneObject& copy = PlaceRow(isSlider ? *sliderTemplate : *stepTemplate, *game, index++, rowHeight);
        copy.name = std::string(info.name);
        if (engine::Text* caption = TextOf(copy, "Caption")) caption->text = std::string(info.caption);
        auto& row = copy.AddComponent<OptionRow>();
        row.menu = this;
        // The option is set here for each copy; Show and the handlers use it to reach the stored
        // value.
        row.option = info.id;
        if (engine::SceneObject* sliderObject = copy.FindChild("Slider")) {
            if (auto* control = sliderObject->GetComponent<engine::Slider>()) {
                control->minValue = static_cast<float>(info.min);
                control->maxValue = static_cast<float>(info.max);
                control->wholeNumbers = true;
                // Replaces the whole handler list, so the copy's slider reports to its own
                // OptionRow and not to what the template named.
                control->onValueChanged = {{&copy, "OptionRow", "OnSliderChanged", {}}};
                row.slider = control;
            }
        }
        // A step row has no separate value text: its value is written on the button that changes
        // it.
        row.valueText = TextOf(copy, isSlider ? "Value" : "Button");
        Bind(copy, "Button", "OptionRow", "OnStepButton");
        // Switched on last, once its references and handlers are in place.
        copy.SetActive(true);
    }
    // The index serves as both action and row position, so the action values must run from 0
    // without gaps.
    for (int a = 0; a < kit::kInputActionCount; ++a) {
        const auto action = static_cast<InputAction>(a);
        engine::SceneObject& copy = PlaceRow(*bindingTemplate, *controls, a, bindingRowHeight);
        copy.name = std::string(kit::InputActionName(action));
        if (engine::Text* caption = TextOf(copy, "Caption")) caption->text = ActionCaption(action);
        auto& row = copy.AddComponent<BindingRow>();
        row.menu = this;
        row.action = action;
        row.keyboardText = TextOf(copy, "Keyboard");
        row.gamepadText = TextOf(copy, "Gamepad");
        Bind(copy, "Keyboard", "BindingRow", "OnKeyboardButton");
        Bind(copy, "Gamepad", "BindingRow", "OnGamepadButton");
        copy.SetActive(true);
    }
}

void OptionsMenu::OnActivate() {
    UIScreen::OnActivate();
    // The screen to go back to is kept from before when the last screen is this one, since going
    // back to itself would leave the player stuck here.
    if (UIManager* ui = GameManager::UI.Get(); ui && ui->LastScreen != Name) m_returnTo = ui->LastScreen;
    // State left from an earlier visit is cleared before drawing, so the screen opens on the game
    // page, not listening and with clicks working.
    m_swallowClicks = false;
    m_listening = false;
    ShowPage(false);
    Refresh();
}

// Hiding the screen in the middle of a rebind drops the wait, so no later press is taken as the
// new control.
void OptionsMenu::OnDisable() { m_listening = false; }

void OptionsMenu::Refresh() {
    // No list of rows is kept: the children of both pages are searched for row components, and
    // children without one are passed over.
    for (const engine::SceneObject* page : {gamePage.Get(), bindingRows ? bindingRows.Get() : controlsPage.Get()}) {
        if (!page) continue;
        for (int i = 0; i < page->ChildCount(); ++i) {
            engine::SceneObject* child = page->Child(i);
            if (auto* row = child->GetComponent<OptionRow>()) row->Show();
            if (auto* row = child->GetComponent<BindingRow>())
                row->Show(m_listening && row->action == m_listenAction, m_listenSlot);
        }
    }
}

// Shows exactly one of the two pages and sets tabs and prompt to match. It overwrites the prompt,
// so a message meant to stay must be set after it.
void OptionsMenu::ShowPage(bool controls) {
    if (engine::SceneObject* page = gamePage.Get()) page->SetActive(!controls);
    if (engine::SceneObject* page = controlsPage.Get()) page->SetActive(controls);
    if (engine::Image* tab = gameTabImage.Get()) tab->color = controls ? kTabDown : kTabUp;
    if (engine::Image* tab = controlsTabImage.Get()) tab->color = controls ? kTabUp : kTabDown;
    SetPrompt(controls ? kIdlePrompt : "");
}

void OptionsMenu::SetPrompt(const std::string& text) {
    if (engine::Text* prompt = promptText.Get()) prompt->text = text;
}

void OptionsMenu::OnBackButton() {
    if (SwallowClick()) return;
    PlaySfx("Click");
    // Listening ends before the screen changes, so the row no longer shows "..." when the options
    // are opened again.
    StopListening();
    ShowScreen(m_returnTo);
}

void OptionsMenu::OnResetButton() {
    if (SwallowClick()) return;
    PlaySfx("Click");
    StopListening();
    PlayerOptions::ResetAll();
    // The rows hold no live link to the stored values, so they must be redrawn after the reset.
    Refresh();
}

void OptionsMenu::OnGameTabButton() {
    if (SwallowClick()) return;
    PlaySfx("Click");
    // The order counts: StopListening picks its prompt from the page still showing, then ShowPage
    // sets the one for the new page.
    StopListening();
    ShowPage(false);
}

void OptionsMenu::OnControlsTabButton() {
    if (SwallowClick()) return;
    PlaySfx("Click");
    StopListening();
    ShowPage(true);
}

// Starts waiting for a new control for one action and device slot. The frame number is kept so
// that OnFrame can skip the press that got here, and the redraw turns the row's text for that slot
// into "...".
void OptionsMenu::Listen(InputAction action, BindingSlot slot) {
    if (SwallowClick()) return;
    PlaySfx("Click");
    m_listening = true;
    m_listenFrame = engine::Time::FrameCount();
    m_listenAction = action;
    m_listenSlot = slot;
    const bool gamepad = slot == BindingSlot::Gamepad;
    SetPrompt(std::string(gamepad ? "PRESS A CONTROLLER BUTTON FOR " : "PRESS A KEY OR MOUSE BUTTON FOR ") +
              ActionCaption(action) + "  -  ESC CANCELS");
    Refresh();
}

void OptionsMenu::StopListening() {
    // Cleared before the redraw, because Refresh passes this flag on to the rows.
    m_listening = false;
    const engine::SceneObject* controls = controlsPage.Get();
    SetPrompt(controls && controls->ActiveSelf() ? kIdlePrompt : "");
    Refresh();
}

void OptionsMenu::OnFrame() {
    // The press that started listening is not the new control.
    if (!m_listening) {
        // Escape acts as the back button only here. When it cancels a rebind, the branch below
        // returns first, so one press does not do both.
        if (engine::Input::GetKeyDown(engine::Key::Escape)) OnBackButton();
        return;
    }
    if (engine::Time::FrameCount() == m_listenFrame) return;
    if (engine::Input::GetKeyDown(engine::Key::Escape)) {
        StopListening();
        return;
    }
    // The slot decides which devices are asked, so a gamepad slot waits for a gamepad press.
    const auto pressed = kit::InputSource::FirstPressed(m_listenSlot == BindingSlot::Gamepad);
    if (!pressed) return;
    // A click on another of the screen's buttons works that button instead.
    if (ClickOnAnotherButton(*pressed)) {
        StopListening();
        return;
    }
    // If another action had the pressed control, the two trade places and that action is returned;
    // it is named in the prompt below.
    const auto swapped = Bindings().RebindSwapping(m_listenAction, *pressed);
    // The button or click that gave the control must not also work the screen.
    m_swallowClicks = true;
    StopListening();
    // Set after StopListening, which would otherwise replace the result with the idle prompt.
    SetPrompt(ActionCaption(m_listenAction) + ": " + pressed->Name() +
              (swapped ? "  (" + ActionCaption(*swapped) + " took the old one)" : ""));
}

// Tells a click meant for the screen from one meant as the new control. Only the left mouse button
// can count; on empty space, or on a button of the row being rebound, it is taken as the control.
bool OptionsMenu::ClickOnAnotherButton(const kit::InputSource& pressed) const {
    if (pressed != kit::InputSource{kit::SourceKind::Mouse, static_cast<int>(engine::MouseButton::Left)}) return false;
    const engine::Selectable* under = engine::UiSystem::HandlerAt(engine::Input::MousePosition());
    if (!under) return false;
    // The row component sits on the parent of the clicked button, as BuildRows set it up. A tab or
    // the back button has no such parent and so counts as another button.
    const engine::SceneObject* row = under->Owner().Parent();
    const auto* binding = row ? row->GetComponent<BindingRow>() : nullptr;
    return !(binding && binding->action == m_listenAction);
}

void OptionsMenu::OnAfterFrame() {
    if (!m_swallowClicks) return;
    using engine::Input;
    // The flag stays up while the left button, a touch or the gamepad's south button is held. It
    // is lowered after the frame, so a click handled earlier in the frame of the release is still
    // swallowed.
    const bool held = Input::GetMouseButton(engine::MouseButton::Left) || Input::TouchCount() > 0 ||
                      Input::GetGamepadButton(engine::GamepadButton::South);
    if (!held) m_swallowClicks = false;
}

void OptionRow::OnSliderChanged(float value) {
    // Options are whole numbers: a slider at 3.6 is stored as 4. The text is then read back from
    // the store rather than from the slider.
    PlayerOptions::Set(option, static_cast<int>(std::lround(value)));
    if (engine::Text* text = valueText.Get()) text->text = PlayerOptions::ValueText(option);
}

// Moves the option one step and wraps at the end. A swallowed click changes nothing and makes no
// sound.
void OptionRow::OnStepButton() {
    OptionsMenu* screen = menu.Get();
    if (screen && screen->SwallowClick()) return;
    PlaySfx("Click");
    const OptionInfo& info = PlayerOptions::Info(option);
    const int value = PlayerOptions::Get(option);
    if (info.kind == OptionKind::WindowSize) {
        // The window sizes are counted at each click, since the list belongs to the display: with
        // 3 sizes, index 2 goes to 0. An empty list gives 0 and avoids dividing by zero.
        const int count = static_cast<int>(engine::Display::Sizes().size());
        PlayerOptions::Set(option, count > 0 ? (value + 1) % count : 0);
    } else {
        // Other options wrap within their own limits: with 0 to 2, the value 2 goes back to 0.
        PlayerOptions::Set(option, value >= info.max ? info.min : value + 1);
    }
    // Full screen and window size change what the window-size row can show.
    if (screen) screen->Refresh();
    else Show();
}

void OptionRow::Show() {
    const int value = PlayerOptions::Get(option);
    // Set without notifying; otherwise redrawing would run OnSliderChanged and store the value
    // again.
    if (engine::Slider* control = slider.Get()) control->SetValueWithoutNotify(static_cast<float>(value));
    if (engine::Text* text = valueText.Get()) text->text = PlayerOptions::ValueText(option);
}

// Passes the row's action on to the menu, which does the waiting; without a menu the click does
// nothing.
void BindingRow::OnKeyboardButton() {
    if (OptionsMenu* screen = menu.Get()) screen->Listen(action, BindingSlot::Keyboard);
}

void BindingRow::OnGamepadButton() {
    if (OptionsMenu* screen = menu.Get()) screen->Listen(action, BindingSlot::Gamepad);
}

// Writes both buttons of the row. While this row is listening, the chosen slot shows "..." and the
// other keeps its current controls.
void BindingRow::Show(bool listening, BindingSlot slot) {
    const auto text = [&](BindingSlot which) {
        return listening && slot == which ? std::string("...") : ControlsText(Bindings().Sources(action, which));
    };
    if (engine::Text* keyboard = keyboardText.Get()) keyboard->text = text(BindingSlot::Keyboard);
    if (engine::Text* gamepad = gamepadText.Get()) gamepad->text = text(BindingSlot::Gamepad);
}

// These names tie scene data and button handlers to the members, so renaming one here also means
// changing what refers to it.
ENGINE_REGISTER(OptionsMenu, UIScreen) {
    r.Field("gamePage", &OptionsMenu::gamePage)
        .Field("controlsPage", &OptionsMenu::controlsPage)
        .Field("bindingRows", &OptionsMenu::bindingRows)
        .Field("sliderRow", &OptionsMenu::sliderRow)
        .Field("stepRow", &OptionsMenu::stepRow)
        .Field("bindingRow", &OptionsMenu::bindingRow)
        .Field("promptText", &OptionsMenu::promptText)
        .Field("gameTabImage", &OptionsMenu::gameTabImage)
        .Field("controlsTabImage", &OptionsMenu::controlsTabImage)
        .Field("rowHeight", &OptionsMenu::rowHeight)
        .Field("bindingRowHeight", &OptionsMenu::bindingRowHeight);
    r.Operation("OnBackButton", &OptionsMenu::OnBackButton)
        .Operation("OnResetButton", &OptionsMenu::OnResetButton)
        .Operation("OnGameTabButton", &OptionsMenu::OnGameTabButton)
        .Operation("OnControlsTabButton", &OptionsMenu::OnControlsTabButton);
}

ENGINE_REGISTER(OptionRow, engine::Behaviour) {
    r.Field("menu", &OptionRow::menu).Field("slider", &OptionRow::slider).Field("valueText", &OptionRow::valueText);
    // BuildRows names these two operations as strings for the slider and the button.
    r.Operation("OnSliderChanged", &OptionRow::OnSliderChanged).Operation("OnStepButton", &OptionRow::OnStepButton);
}

ENGINE_REGISTER(BindingRow, engine::Behaviour) {
    r.Field("menu", &BindingRow::menu)
        .Field("keyboardText", &BindingRow::keyboardText)
        .Field("gamepadText", &BindingRow::gamepadText);
    // Used by name in BuildRows for the two buttons of each binding row.
    r.Operation("OnKeyboardButton", &BindingRow::OnKeyboardButton)
        .Operation("OnGamepadButton", &BindingRow::OnGamepadButton);
}

}  // namespace game
