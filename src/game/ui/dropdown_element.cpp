/*
 * Builds a list of buttons for one kit setting and writes the picked choice back. OnStart runs
 * BuildList, which attaches a DropdownChoice with an index and name to each button; a click runs
 * Choose, which passes both to the owner's OnButtonClick. The index is cast straight to the
 * setting's value, so ChoiceNames has to list names in value order, starting at 0.
 */
#include "game/ui/dropdown_element.h"

#include "platform/shooter_kit.h"

namespace game {
namespace {

// The order matters: index 0 stands for false and 1 for true, as CurrentValue and OnButtonClick
// assume.
const std::vector<std::string> kCrosshairChoices{"Hidden", "Shown"};

std::vector<std::string> Copy(std::span<const std::string_view> names) { return {names.begin(), names.end()}; }

}  // namespace

std::vector<std::string> DropdownElement::ChoiceNames() const {
    switch (enumType) {
        case EEnumType::DamageIndication: return Copy(kit::KitSettings::DamageIndicationNames());
        case EEnumType::DifficultyLevel: return Copy(kit::KitSettings::DifficultyNames());
        case EEnumType::ShowCrosshair: return kCrosshairChoices;
    }
    // Reached only by a value outside the enum; the empty list then produces no buttons.
    return {};
}

int DropdownElement::CurrentValue() const {
    switch (enumType) {
        case EEnumType::DamageIndication: return static_cast<int>(kit::KitSettings::GetDamageIndication());
        case EEnumType::DifficultyLevel: return static_cast<int>(kit::KitSettings::GetDifficultyLevel());
        case EEnumType::ShowCrosshair: return kit::KitSettings::GetShowCrosshair() ? 1 : 0;
    }
    return 0;
}

void DropdownElement::OnStart() { BuildList(); }

void DropdownElement::BuildList() {
    const std::vector<std::string> names = ChoiceNames();
    m_Text = Owner().GetComponentInChildren<engine::Text>(true);
    const size_t current = static_cast<size_t>(CurrentValue());
    // The caption is filled before the template check, so it appears even when no list can be
    // built. A value without a name leaves the caption as it was; a negative one wraps to a huge
    // index and fails the same test.
    if (engine::Text* caption = m_Text.Get(); caption && current < names.size()) caption->text = names[current];

    const engine::SceneObject* button = dropdownButton.Get();
    engine::RectTransform* panel = dropdownPanel.Get();
    if (!button || !panel) {
        engine::Log::Error("DropdownElement on '" + Owner().name + "': no template button or panel set");
        return;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        engine::SceneObject& copy = engine::Instantiate(*button, engine::Vec3(0.0f), engine::kQuatIdentity, &panel->Owner());
        copy.name = names[i];
        copy.GetTransform().SetLocalPosition(engine::Vec3(0.0f));
        if (auto* rect = copy.GetComponent<engine::RectTransform>()) {
            // Anchors each choice to the panel's top edge across its full width, with the pivot at
            // the top. At the default height of 44 the choices sit at 0, -44 and -88.
            rect->anchorMin = {0.0f, 1.0f};
            rect->anchorMax = {1.0f, 1.0f};
            rect->pivot = {0.5f, 1.0f};
            rect->sizeDelta = {0.0f, choiceHeight};
            rect->anchoredPosition = {0.0f, -choiceHeight * static_cast<float>(i)};
        }
        if (auto* label = copy.GetComponentInChildren<engine::Text>(true)) label->text = names[i];
        auto& choice = copy.AddComponent<DropdownChoice>();
        choice.owner = this;
        choice.index = static_cast<int>(i);
        choice.choiceName = names[i];
        if (auto* clickable = copy.GetComponent<engine::Button>()) {
            // Handlers that came with the template are dropped, so a click runs only Choose.
            clickable->onClick.clear();
            // Bound by text: these names must match the DropdownChoice registration at the end.
            clickable->onClick.push_back({&copy, "DropdownChoice", "Choose", {}});
        }
        // The template is kept inactive, so a copy is shown only here, once it is fully set up.
        copy.SetActive(true);
    }
}

void DropdownElement::OnButtonClick(int eIndex, const std::string& eName) {
    switch (enumType) {
        case EEnumType::DamageIndication:
            kit::KitSettings::SetDamageIndication(static_cast<kit::DamageIndication>(eIndex));
            break;
        case EEnumType::DifficultyLevel:
            kit::KitSettings::SetDifficultyLevel(static_cast<kit::DifficultyLevel>(eIndex));
            break;
        case EEnumType::ShowCrosshair: kit::KitSettings::SetShowCrosshair(eIndex == 1); break;
    }
    if (engine::Text* caption = m_Text.Get()) caption->text = eName;
    // This toggles rather than closes. It closes the list here because a choice can be clicked
    // only while the panel is open.
    SwitchActive();
}

void DropdownElement::SwitchActive() {
    if (engine::RectTransform* panel = dropdownPanel.Get()) panel->Owner().SetActive(!panel->Owner().ActiveSelf());
}

void DropdownChoice::Choose() {
    // A choice whose drop-down is gone ignores the click.
    if (DropdownElement* dropdown = owner.Get()) dropdown->OnButtonClick(index, choiceName);
}

// Gives the setting kinds text names; a new kind needs an entry here and a case in each of the
// three switches above.
[[maybe_unused]] static const bool kEnumTypes = engine::RegisterEnum<DropdownElement::EEnumType>({
    {"DamageIndication", DropdownElement::EEnumType::DamageIndication},
    {"DifficultyLevel", DropdownElement::EEnumType::DifficultyLevel},
    {"ShowCrosshair", DropdownElement::EEnumType::ShowCrosshair},
});

ENGINE_REGISTER(DropdownElement, engine::Behaviour) {
    r.Field("enumType", &DropdownElement::enumType)
        .Field("dropdownButton", &DropdownElement::dropdownButton)
        .Field("dropdownPanel", &DropdownElement::dropdownPanel)
        .Field("choiceHeight", &DropdownElement::choiceHeight);
    r.Operation("SwitchActive", &DropdownElement::SwitchActive);
}

ENGINE_REGISTER(DropdownChoice, engine::Behaviour) {
    r.Field("owner", &DropdownChoice::owner).Field("index", &DropdownChoice::index);
    r.Operation("Choose", &DropdownChoice::Choose);
}

}  // namespace game
