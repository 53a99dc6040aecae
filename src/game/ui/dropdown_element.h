#pragma once
// A drop-down bound to one of the shooter kit's settings: on its first frame it shows
// the setting's current value and fills its panel with one copy of its template button
// per choice; a choice sets the kit setting, shows its name and closes the list.

#include <string>
#include <vector>

#include "platform/engine.h"

namespace game {

class DropdownElement : public engine::Behaviour {
public:
    /// Which kit setting: DamageIndication = 0, DifficultyLevel = 1, ShowCrosshair = 2.
    enum class EEnumType : int32_t { DamageIndication = 0, DifficultyLevel = 1, ShowCrosshair = 2 };

    EEnumType enumType = EEnumType::DifficultyLevel;
    /// The button copied once per choice (kept inactive in the scene).
    engine::Ref<engine::SceneObject> dropdownButton;
    /// Holds the choice buttons; shown and hidden as the open list.
    engine::Ref<engine::RectTransform> dropdownPanel;
    /// The first text among the drop-down's children: the current choice.
    engine::Ref<engine::Text> m_Text;
    /// Height of one choice in canvas units.
    float choiceHeight = 44.0f;

    /// The choices offered, in value order.
    std::vector<std::string> ChoiceNames() const;
    /// The kit setting's current value.
    int CurrentValue() const;

    /// Sets the kit setting to `eIndex`, shows `eName` and closes the list.
    void OnButtonClick(int eIndex, const std::string& eName);
    /// Opens the list when closed, closes it when open.
    void SwitchActive();

protected:
    void OnStart() override;

private:
    void BuildList();
};

/// One choice of a DropdownElement's list (made by it): a click picks the choice.
class DropdownChoice : public engine::Behaviour {
public:
    engine::Ref<DropdownElement> owner;
    int index = 0;
    std::string choiceName;

    void Choose();
};

}  // namespace game
