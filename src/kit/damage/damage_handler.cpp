/*
 * Supplies the factors that scale a hit, one from the difficulty level and the kind of character,
 * one from the armor. Health::TakeDamage multiplies both into the damage record.
 */
#include "kit/damage/damage_handler.h"

#include <array>

#include "kit/settings/kit_settings.h"

namespace kit {

namespace {
// Indexed by difficulty level, easiest first.
constexpr std::array<float, kDifficultyLevelCount> kPlayerFactor{0.5f, 1.0f, 1.5f, 2.0f, 3.0f};
constexpr std::array<float, kDifficultyLevelCount> kNpcFactor{1.5f, 1.0f, 0.85f, 0.7f, 0.5f};
// Indexed by ArmorType: a hit of 100 on Medium armor comes through as 70.
constexpr std::array<float, 5> kArmorFactor{1.0f, 0.85f, 0.7f, 0.55f, 0.4f};
}  // namespace

float DamageHandler::DifficultyDamageModifier() const {
    // The level indexes both tables directly, so it must stay below kDifficultyLevelCount.
    const auto level = static_cast<size_t>(KitSettings::GetDifficultyLevel());
    if (IsPlayer()) return kPlayerFactor[level];
    if (IsNPC()) return kNpcFactor[level];
    return 1.0f;
}

IDamageHandler* FindDamageHandler(const engine::SceneObject& object) {
    return object.GetComponent<IDamageHandler>();
}

float ArmorFactor(ArmorType armor) {
    const auto index = static_cast<size_t>(armor);
    // A value outside the table counts as no armor; a negative one becomes a huge index and ends
    // up here too.
    return index < kArmorFactor.size() ? kArmorFactor[index] : 1.0f;
}

[[maybe_unused]] static const bool kArmorTypes = engine::RegisterEnum<ArmorType>(
    {{"None", ArmorType::None}, {"Lite", ArmorType::Lite}, {"Medium", ArmorType::Medium},
     {"Heavy", ArmorType::Heavy}, {"Ultra", ArmorType::Ultra}});

ENGINE_REGISTER(DamageHandler, engine::Behaviour) {
    r.Field("armorType", &DamageHandler::armorType);
    r.Field("surfaceIndex", &DamageHandler::surfaceIndex);
}

}  // namespace kit
