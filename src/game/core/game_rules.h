#pragma once
// The rules of progress that the screens share: coins, the scene entries' fill, mission
// levels (which are open, how many stars a win earns, what a win unlocks) and score.
// docs/game_rules.md explains them for designers.

namespace game::rules {

constexpr int kCoinsPerLevel = 17;
/// Mission levels are numbered 1 to kMissionLevels.
constexpr int kMissionLevels = 10;
constexpr int kKillPoints = 100;
constexpr int kHeadShotKillPoints = 150;
constexpr int kMaxStars = 10;

/// Coins shown for a career level: level × 17.
int CoinsFor(int level);
/// The fill of a scene entry's bar for a career level: (level − 1) tenths, within [0, 1].
float SceneProgressFill(int careerLevel);

/// The highest mission level the player may choose: the stored "LEVEL", but never
/// below 1, so the first mission is always open.
int UnlockedMissionLevel();
/// Stars for a mission won in `seconds`: full marks within the level's par time
/// (level × 60 s), one star less per 15 s over it, never fewer than 1.
int StarsFor(int level, double seconds);
/// Books a won mission level: opens the next one ("LEVEL"), keeps the best stars of
/// the level ("LEVEL_STARS" + level), rewrites "TOTAL_STARS" and makes characters 3
/// to 6 available at 10, 20, 30 and 40 stars. Levels outside 1..10 are ignored.
void BookMissionWin(int level, int stars);
/// Stars needed to make character `car` (3 to 6) available.
int StarsToUnlockCharacter(int car);

/// Points for one kill; a head shot is worth more.
int KillPoints(bool headShot);
/// Adds a kill's points to the level's score (GameManager::levelScore) and to the
/// stored total ("SCORES").
void AwardKill(bool headShot);

}  // namespace game::rules
