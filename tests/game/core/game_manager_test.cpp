// The game state object, its single-instance registration and the first-run values.

#include <gtest/gtest.h>

#include <filesystem>

#include "game/core/app_constants.h"
#include "game/core/game_manager.h"
#include "game/core/init_preferences.h"
#include "game/ui/ui_manager.h"
#include "stage.h"
#include "temp_directory.h"

using engine::Preferences;
using engine::SceneObject;

namespace game {
namespace {

/// Reads the game state in its creation step, before the state's own creation step.
class EarlyReader : public engine::Behaviour {
public:
    // Static, so that a test can read it without finding the component. Since -1 is no level used
    // here, it shows that the creation step has not run; the test resets it first.
    static inline int levelSeen = -1;

protected:
    // Asking for the instance this early makes the game state be searched for in the scene, as it
    // has not registered itself yet.
    void OnCreate() override { levelSeen = GameManager::Instance().currentLevel; }
};

ENGINE_REGISTER(EarlyReader, engine::Behaviour) {}

// The level is set while the object is still outside any scene, so it is in place when the
// creation steps run.
std::unique_ptr<SceneObject> GameStateObject(int level) {
    auto object = std::make_unique<SceneObject>("GameManager");
    object->AddComponent<GameManager>().currentLevel = level;
    object->AddComponent<InitPreferences>();
    return object;
}

// The copy arrives with level 1 and default choices. If it took over, or its values were copied
// across, the 2, FREE_RIDE, 3 and 4 chosen before the reload would be lost.
TEST(GameManagerTest, ACopyInAReloadedSceneIsDestroyedAndTheChosenStateCarriesOver) {
    test::Stage stage;
    std::vector<std::unique_ptr<SceneObject>> first;
    first.push_back(GameStateObject(1));
    stage.LoadBuilt("Menu", 0, std::move(first));
    GameManager& state = GameManager::Instance();
    state.gameScene = 2;
    state.GameMode = GAME_MODE::FREE_RIDE;
    state.initGun = 3;
    state.currentLevel = 4;
    stage.Frames(1);

    std::vector<std::unique_ptr<SceneObject>> again;
    again.push_back(GameStateObject(1));
    stage.LoadBuilt("Menu", 0, std::move(again));
    stage.Frames(1);
    EXPECT_EQ(&GameManager::Instance(), &state);
    EXPECT_EQ(SceneObject::FindAll<GameManager>().size(), 1u);
    EXPECT_EQ(state.gameScene, 2);
    EXPECT_EQ(state.GameMode, GAME_MODE::FREE_RIDE);
    EXPECT_EQ(state.initGun, 3);
    EXPECT_EQ(state.currentLevel, 4);
    EXPECT_EQ(stage.Log().Count("Singelton Created..."), 1);
    EXPECT_EQ(SceneObject::FindAll<InitPreferences>().size(), 1u) << "the copy went with all its components";
}

// Roots are created in list order, so the reader comes before the state. Its search already
// registers the state, and the state's own creation step then finds itself in place and logs no
// creation line, yet still moves to the persistent scene.
TEST(GameManagerTest, AnEarlierCreationStepFindsTheStateThroughTheSearch) {
    test::Stage stage;
    EarlyReader::levelSeen = -1;
    std::vector<std::unique_ptr<SceneObject>> roots;
    auto reader = std::make_unique<SceneObject>("Reader");
    reader->AddComponent<EarlyReader>();
    roots.push_back(std::move(reader));
    roots.push_back(GameStateObject(7));
    stage.LoadBuilt("Menu", 0, std::move(roots));
    stage.Frames(2);
    EXPECT_EQ(EarlyReader::levelSeen, 7);
    EXPECT_EQ(stage.Log().Count("Singelton Created..."), 0);
    ASSERT_EQ(SceneObject::FindAll<GameManager>().size(), 1u);
    EXPECT_EQ(GameManager::Instance().currentLevel, 7);
    EXPECT_EQ(GameManager::Instance().Owner().GetScene(), &stage.GetEngine().PersistentScene());
}

// Nobody clears the reference by hand. Destruction takes effect at the end of the frame, hence the
// one frame before the second check.
TEST(GameManagerTest, AClassWideReferenceToADestroyedComponentReadsEmpty) {
    test::Stage stage;
    SceneObject& object = stage.Create("UIManager");
    object.AddComponent<UIManager>();
    EXPECT_TRUE(GameManager::UI);
    engine::Destroy(object);
    stage.Frames(1);
    EXPECT_FALSE(GameManager::UI);
}

TEST(GameManagerTest, FirstRunWritesTheFirstRunValuesOnce) {
    test::Stage stage;
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(GameStateObject(1));
    stage.LoadBuilt("Menu", 0, std::move(roots));
    stage.Frames(1);
    EXPECT_EQ(stage.Log().Count("Init Prefs"), 1);
    // Despite the key names, 1 marks an item as open: a mission win turns IS_LOCKED_CAR3 from 0 to
    // 1 when it unlocks that character.
    const std::pair<const char*, int> expected[] = {
        {"IS_FIRST_TIME", 1},  {"IS_LOCKED_CAR2", 1},  {"IS_LOCKED_CAR3", 0},         {"IS_LOCKED_CAR4", 0},
        {"IS_LOCKED_CAR5", 0}, {"IS_LOCKED_GUN2", 0},  {"IS_LOCKED_GUN3", 0},         {"INTERSTITIAL_AD", 0},
        {"LEVEL1", 1},         {"LEVEL2", 1},          {"SCORES", 0},                 {"TOTAL_STARS", 0},
        {"LEVEL_STARS1", 0},   {"LEVEL_STARS10", 0},   {"LEVEL_REMAINING_TIME10", 0},
    };
    for (const auto& [key, value] : expected) {
        // An absent key also reads 0, so the value alone would not show that a zero was written.
        EXPECT_TRUE(Preferences::HasKey(key)) << key;
        EXPECT_EQ(Preferences::GetInt(key), value) << key;
    }
    // These lie just outside the written ranges: stars, for instance, run from 1 to 10, so 0 and
    // 11 must be missing.
    for (const char* absent : {"IS_LOCKED_CAR6", "LEVEL", "LEVEL_STARS11", "LEVEL_STARS0"})
        EXPECT_FALSE(Preferences::HasKey(absent)) << absent;

    Preferences::DeleteKey("LEVEL2");  // deleted by hand: reads 0
    EXPECT_EQ(Preferences::GetInt("LEVEL2"), 0);
}

TEST(GameManagerTest, LaunchingTwiceKeepsTheProgressMadeInBetween) {
    // Declared outside the loop so that both launches open the same store. The stage is built
    // inside it, so the first launch has shut down before the second begins.
    const test::TempDirectory home("fps-launch-test");
    const auto directory = home.Path() / "data";
    test::StageOptions options = test::AssetsAt(FPS_ASSET_DIR);
    options.preferencesFile = directory / "prefs.db";
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        test::Stage stage(options);
        stage.Load("Menu");
        stage.Frames(1);
        EXPECT_EQ(stage.Log().Count("Init Prefs"), launch == 1 ? 1 : 0);
        // The first-run value of this key is 1. Reading 3 on the second launch shows both that the
        // change was saved and that the first-run values were not written again.
        if (launch == 1) Preferences::SetInt("LEVEL1", 3);
        else EXPECT_EQ(Preferences::GetInt("LEVEL1"), 3);
        stage.Frames(1);
    }
}

}  // namespace
}  // namespace game
