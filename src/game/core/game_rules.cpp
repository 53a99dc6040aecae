/*
 * Computes coins, stars and points, and writes mission progress to the preferences. Most functions
 * are pure arithmetic; BookMissionWin and AwardKill are the ones that change stored state.
 */
#include "game/core/game_rules.h"

#include <algorithm>
#include <cmath>

#include "game/core/app_constants.h"
#include "game/core/game_manager.h"
#include "game/core/stored_values.h"

namespace game::rules {
namespace {

constexpr double kParSecondsPerLevel = 60.0;
constexpr double kSecondsPerLostStar = 15.0;
constexpr int kStarsPerCharacter = 10;
constexpr int kFirstLockedCharacter = 3;
constexpr int kLastCharacter = 6;

// Returns null for characters without a star threshold; BookMissionWin only asks for 3 to 6.
const char* CharacterKey(int car) {
    switch (car) {
        case 3: return AppConstants::IS_LOCKED_CAR3;
        case 4: return AppConstants::IS_LOCKED_CAR4;
        case 5: return AppConstants::IS_LOCKED_CAR5;
        case 6: return AppConstants::IS_LOCKED_CAR6;
        default: return nullptr;
    }
}

}  // namespace

int CoinsFor(int level) { return static_cast<int>(std::lround(static_cast<float>(level * kCoinsPerLevel))); }

// Level 4 gives 0.3; level 0 is held at 0 and levels from 11 up at 1.
float SceneProgressFill(int careerLevel) {
    return std::clamp(static_cast<float>(careerLevel - 1) * 0.1f, 0.0f, 1.0f);
}

int UnlockedMissionLevel() { return std::max(engine::Preferences::GetInt(AppConstants::LEVEL), 1); }

int StarsFor(int level, double seconds) {
    const double over = seconds - kParSecondsPerLevel * std::max(level, 1);
    if (!(over > 0.0)) return kMaxStars;  // NaN counts as on time
    // Rounding up makes each started 15 s cost a star: level 1 won in 80 s is 20 s over, loses 2
    // and earns 8.
    const double lost = std::ceil(over / kSecondsPerLostStar);
    return static_cast<int>(std::max(1.0, static_cast<double>(kMaxStars) - lost));
}

// Character 3 needs (3 - 3 + 1) * 10 = 10 stars, character 6 needs 40.
int StarsToUnlockCharacter(int car) { return (car - kFirstLockedCharacter + 1) * kStarsPerCharacter; }

void BookMissionWin(int level, int stars) {
    if (level < 1 || level > kMissionLevels) return;
    // Capped, so winning level 10 stores 10. The comparison below keeps a replay of an early level
    // from lowering progress.
    const int next = std::min(level + 1, kMissionLevels);
    if (engine::Preferences::GetInt(AppConstants::LEVEL) < next) engine::Preferences::SetInt(AppConstants::LEVEL, next);
    const std::string starsKey = NumberedKey(AppConstants::LEVEL_STARS, level);
    stars = std::clamp(stars, 0, kMaxStars);
    if (engine::Preferences::GetInt(starsKey) < stars) engine::Preferences::SetInt(starsKey, stars);

    // The total is summed afresh instead of added to, so a replay counts only its improvement:
    // going from 6 to 8 stars raises it by 2.
    int total = 0;
    for (int n = 1; n <= kMissionLevels; ++n)
        total += std::max(engine::Preferences::GetInt(NumberedKey(AppConstants::LEVEL_STARS, n)), 0);
    engine::Preferences::SetInt(AppConstants::TOTAL_STARS, total);
    // Despite the key's name, a true flag here marks the character as available. Flags are only
    // ever set, not cleared.
    for (int car = kFirstLockedCharacter; car <= kLastCharacter; ++car)
        if (total >= StarsToUnlockCharacter(car) && !ReadFlag(CharacterKey(car))) WriteFlag(CharacterKey(car), true);
}

int KillPoints(bool headShot) { return headShot ? kHeadShotKillPoints : kKillPoints; }

void AwardKill(bool headShot) {
    const int points = KillPoints(headShot);
    GameManager::Instance().levelScore += points;
    engine::Preferences::SetInt(AppConstants::SCORES, engine::Preferences::GetInt(AppConstants::SCORES) + points);
}

}  // namespace game::rules
