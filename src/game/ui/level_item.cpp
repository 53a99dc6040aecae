/*
 * Shows the state of one mission button. Creation reads the level number from the object's name
 * and finds the slider; each activation then reads the unlocked level and the stored stars and
 * sets lock, slider and badge from them. The children are found by position, so their order in the
 * scene matters.
 */
#include "game/ui/level_item.h"

#include <charconv>

#include "game/core/app_constants.h"
#include "game/core/game_rules.h"
#include "game/core/stored_values.h"

namespace game {
namespace {

// Compared with the slider value, not the stars: 9 stars give 8 and show the badge, 8 stars give 7
// and do not.
constexpr int kBadgeFromValue = 8;

void SetChildShown(const engine::SceneObject& item, int index, bool shown) {
    if (engine::SceneObject* child = item.Child(index)) child->SetActive(shown);
}

}  // namespace

// 0, 1 and 2 stars all give 1; 3 stars give 2.
int LevelItem::SliderValueFor(int stars) { return stars - 1 < 1 ? 1 : stars - 1; }

void LevelItem::OnCreate() {
    const std::string& name = Owner().name;
    int parsed = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), parsed);
    if (error != std::errc() || end != name.data() + name.size() || parsed < 1) {
        engine::Log::Error("LevelItem on '" + name + "': the object's name is not a level number");
        parsed = 0;
    }
    level = parsed;
    engine::SceneObject* track = Owner().Child(2);
    progressBar = track ? track->GetComponent<engine::Slider>() : nullptr;
    if (!progressBar) engine::Log::Error("LevelItem on '" + name + "': no slider on child 2");
}

void LevelItem::OnActivate() {
    // A name that is no number leaves level 0, which shows the lock whatever is unlocked.
    SetChildShown(Owner(), 1, level > rules::UnlockedMissionLevel() || level < 1);
    const int value = SliderValueFor(engine::Preferences::GetInt(NumberedKey(AppConstants::LEVEL_STARS, level)));
    if (engine::Slider* slider = progressBar.Get()) slider->SetValueWithoutNotify(static_cast<float>(value));
    SetChildShown(Owner(), 0, value >= kBadgeFromValue);
}

ENGINE_REGISTER(LevelItem, engine::Behaviour) {}

}  // namespace game
