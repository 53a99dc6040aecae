// The rules of progress: mission stars, what a mission win unlocks, coins and kills.

#include <gtest/gtest.h>

#include "game/core/game_manager.h"
#include "game/core/game_rules.h"
#include "stage.h"

using engine::Preferences;

namespace game {
namespace {

// Par for level 1 is 60 seconds, and a started step of 15 counts in full: 60.5 and 75 both cost
// one star, 90 costs two. The result never drops below 1, even at 1000 seconds. Level 0 is treated
// like level 1 here.
TEST(GameRulesTest, StarsAreFullWithinParAndDropOnePerFifteenSecondsOver) {
    struct Case {
        int level;
        double seconds;
        int stars;
    };
    const Case cases[] = {{1, 30, 10}, {1, 60, 10}, {1, 60.5, 9}, {1, 75, 9}, {1, 90, 8},
                          {2, 150, 8}, {1, 1000, 1}, {0, 60, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " in " + std::to_string(c.seconds));
        EXPECT_EQ(rules::StarsFor(c.level, c.seconds), c.stars);
    }
}

// The total adds up the best result of each mission: 6 + 10 = 16, the replay with 4 adding
// nothing, then 26 after mission 10. Sixteen stars open CAR3 but not yet CAR4.
TEST(GameRulesTest, AMissionWinOpensTheNextKeepsTheBestStarsAndUnlocksCharactersByStars) {
    test::Stage stage;
    EXPECT_EQ(rules::UnlockedMissionLevel(), 1) << "the first mission is open on a fresh store";
    rules::BookMissionWin(1, 6);
    EXPECT_EQ(Preferences::GetInt("LEVEL"), 2);
    EXPECT_EQ(Preferences::GetInt("LEVEL_STARS1"), 6);
    rules::BookMissionWin(1, 4);  // a worse replay keeps the best
    EXPECT_EQ(Preferences::GetInt("LEVEL_STARS1"), 6);
    EXPECT_EQ(Preferences::GetInt("LEVEL"), 2);
    EXPECT_EQ(Preferences::GetInt("IS_LOCKED_CAR3"), 0);
    rules::BookMissionWin(2, 10);
    EXPECT_EQ(Preferences::GetInt("TOTAL_STARS"), 16);
    EXPECT_EQ(Preferences::GetInt("IS_LOCKED_CAR3"), 1);
    EXPECT_EQ(Preferences::GetInt("IS_LOCKED_CAR4"), 0);
    rules::BookMissionWin(10, 10);  // the last mission opens nothing beyond itself
    EXPECT_EQ(Preferences::GetInt("LEVEL"), 10);
    rules::BookMissionWin(11, 10);  // not a mission: ignored
    EXPECT_FALSE(Preferences::HasKey("LEVEL_STARS11"));
    EXPECT_EQ(Preferences::GetInt("TOTAL_STARS"), 26);
}

// Negative progress is clamped to an empty bar. AwardKill pays 100 or, with true, 150, both into
// the stored score (40 + 250 = 290) and into the level's score, which needs a GameManager on the
// stage.
TEST(GameRulesTest, CoinsFillsAndKillPoints) {
    test::Stage stage;
    EXPECT_EQ(rules::CoinsFor(2), 34);
    EXPECT_EQ(rules::CoinsFor(0), 0);
    EXPECT_FLOAT_EQ(rules::SceneProgressFill(-3), 0.0f);
    EXPECT_FLOAT_EQ(rules::SceneProgressFill(4), 0.3f);
    engine::SceneObject& state = stage.Create("GameManager");
    state.AddComponent<GameManager>();
    Preferences::SetInt("SCORES", 40);
    rules::AwardKill(false);
    rules::AwardKill(true);
    EXPECT_EQ(Preferences::GetInt("SCORES"), 40 + 100 + 150);
    EXPECT_EQ(GameManager::Instance().levelScore, 250);
}

}  // namespace
}  // namespace game
