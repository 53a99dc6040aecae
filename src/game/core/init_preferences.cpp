/*
 * Seeds the preference store with starting values on its first start step, then does nothing on
 * later runs, guarded by a single stored flag.
 */
#include "game/core/init_preferences.h"

#include "game/core/app_constants.h"
#include "game/core/stored_values.h"

namespace game {

void InitPreferences::OnStart() {
    using engine::Preferences;
    // The flag reads the other way round from its key: a stored 1 means the values were already
    // written. Returning here keeps scores, stars and unlocks from being reset at each start.
    if (ReadFlag(AppConstants::IS_FIRST_TIME)) return;

    WriteFlag(AppConstants::IS_FIRST_TIME, true);
    WriteFlag(AppConstants::IS_LOCKED_CAR2, true);
    WriteFlag(AppConstants::IS_LOCKED_CAR3, false);
    WriteFlag(AppConstants::IS_LOCKED_CAR4, false);
    WriteFlag(AppConstants::IS_LOCKED_CAR5, false);
    WriteFlag(AppConstants::IS_LOCKED_GUN2, false);
    WriteFlag(AppConstants::IS_LOCKED_GUN3, false);

    Preferences::SetInt(AppConstants::INTERSTITIAL_AD, 0);
    Preferences::SetInt(NumberedKey(AppConstants::LEVEL, 1), 1);
    Preferences::SetInt(NumberedKey(AppConstants::LEVEL, 2), 1);
    Preferences::SetInt(AppConstants::SCORES, 0);
    Preferences::SetInt(AppConstants::TOTAL_STARS, 0);

    // Each key ends in its level number, from 1 to 10.
    for (int n = 1; n <= 10; ++n) {
        Preferences::SetInt(NumberedKey(AppConstants::LEVEL_STARS, n), 0);
        Preferences::SetInt(NumberedKey(AppConstants::LEVEL_REMAINING_TIME, n), 0);
    }
    engine::Log::Info("Init Prefs");
}

ENGINE_REGISTER(InitPreferences, engine::Behaviour) {}

}  // namespace game
