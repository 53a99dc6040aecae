// Scene loading: immediate and background loads and which of two requests wins, surviving
// objects, the step order across a load, what a scene file sets, and a file read ahead.

#include <gtest/gtest.h>

#include "engine/probe.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_loader.h"
#include "stage.h"
#include "temp_directory.h"

using engine::Ref;
using engine::SceneManager;
using engine::SceneObject;
using test::JournalOf;
using test::Probe;
using Entries = std::vector<std::string>;

namespace {

/// Records what a creation step of a freshly loaded scene can see.
class Census : public engine::Behaviour {
public:
    // The results are static because the component is created by the scene loader and the tests
    // hold no pointer to it. The value -1 cannot be a count, so it means that OnCreate has not
    // run.
    static inline int probesSeen = -1;
    static inline bool lastSeen = false;

protected:
    // Both queries run in the middle of the load. They give full answers only if the whole scene
    // is in place before the first creation step is called.
    void OnCreate() override {
        probesSeen = static_cast<int>(SceneObject::FindAll<Probe>().size());
        lastSeen = SceneObject::Find("Last") != nullptr;
    }
};

// The empty body declares no fields or operations; OnCreate alone fills in the results.
ENGINE_REGISTER(Census, engine::Behaviour) {}

class SceneLoadTest : public ::testing::Test {
protected:
    // The journal and the Census results are static and outlast a stage, so each test resets them
    // before it loads anything.
    void SetUp() override {
        test::Journal().clear();
        Census::probesSeen = -1;
        Census::lastSeen = false;
    }
    test::Stage stage;
};

TEST_F(SceneLoadTest, SceneFileSetsObjectsFieldsReferencesAndTemplates) {
    stage.Load("Basic");
    SceneObject* player = SceneObject::Find("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->tag, "Player");
    EXPECT_EQ(player->layer, 8);
    // The direction comes out of a rotation, so it is compared with a tolerance, while values
    // taken straight from the file are compared exactly.
    EXPECT_NEAR(player->GetTransform().Forward().x, 1.0f, 1e-5f);

    Probe& probe = *player->GetComponent<Probe>();
    EXPECT_EQ(probe.speed, 2.5f);
    EXPECT_EQ(probe.count, 3);
    EXPECT_TRUE(probe.flag);
    EXPECT_EQ(probe.offset, engine::Vec3(0, 1.5f, 0));
    EXPECT_EQ(probe.tint, engine::Color(1, 0, 0, 1));
    EXPECT_EQ(probe.mode, test::ProbeMode::Busy);
    // References in the file must end up at the live objects of this scene, which is why the
    // pointer is compared and not the name.
    EXPECT_EQ(probe.other.Get(), player->FindChild("Weapon"));
    EXPECT_EQ(probe.partner->label, "enemy");
    // This stops the test before the elements are indexed if the list has the wrong length.
    ASSERT_EQ(probe.others.size(), 2u);
    EXPECT_EQ(probe.others[0]->name, "Census");
    EXPECT_EQ(probe.others[1]->name, "Enemy");
    ASSERT_TRUE(probe.crateTemplate);
    EXPECT_EQ(probe.crateTemplate->Root().name, "Crate");
    EXPECT_EQ(probe.asset.path, "sounds/click.txt");
    EXPECT_EQ(SceneObject::Find("Enemy")->GetComponent<Probe>()->mode, test::ProbeMode::Broken);

    // The event read from the file calls an operation on the partner, and the argument 4 comes
    // from the file as well.
    engine::Invoke(probe.onUse);
    EXPECT_EQ(probe.partner->hits, std::vector<float>{4.0f});

    SceneObject* copy = SceneObject::Find("Crate copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTransform().Position(), engine::Vec3(5, 0, 0));
    // The copy's reference has to point at its own lid, not at the lid of the template it was made
    // from.
    EXPECT_EQ(copy->GetComponent<Probe>()->other.Get(), copy->FindChild("Lid"));
}

TEST_F(SceneLoadTest, CreationStepsOfALoadedSceneSeeTheWholeSceneAndStartsComeBeforeFrames) {
    stage.Load("Basic");
    EXPECT_EQ(Census::probesSeen, 4) << "player, enemy, the crate copy and its lid; not the sleeper";
    EXPECT_TRUE(Census::lastSeen);
    // The sleeper gets no steps at all while inactive, not even Create, which is also why Census
    // does not count it.
    EXPECT_EQ(JournalOf("sleeper"), Entries{});
    stage.Frames(1);
    // Create and Activate belong to the load. Start waits for the first frame and comes before
    // that frame's own step.
    EXPECT_EQ(JournalOf("player"), (Entries{"player:Create", "player:Activate", "player:Start", "player:Frame",
                                            "player:AfterFrame"}));
}

TEST_F(SceneLoadTest, ImmediateLoadTakesEffectAtTheEndOfTheFrame) {
    stage.Load("Basic");
    stage.Frames(1);
    Probe& player = *SceneObject::Find("Player")->GetComponent<Probe>();
    // A plain reference cannot tell that its object is gone; the Ref turns false once the old
    // scene is destroyed.
    Ref<Probe> oldRef(player);
    std::string sceneDuringFrame;
    // The load is requested in the middle of a frame, and the active scene is read straight
    // afterwards to show that the request alone changes nothing.
    player.onFrame = [&](Probe&) {
        SceneManager::LoadScene("Second");
        sceneDuringFrame = SceneManager::ActiveSceneName();
    };
    // Clearing here leaves only the entries of the frame that makes the switch.
    test::Journal().clear();
    stage.Frames(1);
    EXPECT_EQ(sceneDuringFrame, "Basic");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 2);
    EXPECT_FALSE(oldRef);
    // The old scene completes its frame, AfterFrame included, before it is disabled and destroyed.
    EXPECT_EQ(JournalOf("player"), (Entries{"player:Frame", "player:AfterFrame", "player:Disable", "player:Destroy"}));
    // The new scene is created and activated at the end of that same frame, but its Start has to
    // wait for the next one, where it becomes the third entry.
    EXPECT_EQ(JournalOf("a"), (Entries{"a:Create", "a:Activate"}));
    stage.Frames(1);
    EXPECT_EQ(JournalOf("a")[2], "a:Start");
}

TEST_F(SceneLoadTest, SurvivingObjectsKeepTheirStateAndStayInQueries) {
    stage.Load("Basic");
    SceneObject& keeper = stage.Create("Keeper");
    // The probe is built and labelled before it is attached, so that its Create entry already
    // carries the label "keeper".
    auto made = std::make_unique<Probe>();
    made->label = "keeper";
    Probe& probe = static_cast<Probe&>(keeper.AddComponent(std::move(made)));
    keeper.KeepAcrossLoads();
    probe.count = 42;
    stage.Frames(1);
    SceneManager::LoadScene(2);
    // The first of these frames ends with the switch and the second runs in the new scene. With
    // the frame before them that makes three Frame and AfterFrame pairs, and no second Create or
    // Start.
    stage.Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
    EXPECT_EQ(SceneObject::Find("Keeper"), &keeper);
    EXPECT_EQ(probe.count, 42);
    EXPECT_EQ(JournalOf("keeper"), (Entries{"keeper:Create", "keeper:Activate", "keeper:Start", "keeper:Frame",
                                            "keeper:AfterFrame", "keeper:Frame", "keeper:AfterFrame", "keeper:Frame",
                                            "keeper:AfterFrame"}));
    // The keeper is older than anything in the new scene, so this order does not follow age.
    std::vector<std::string> order;
    for (Probe* found : SceneObject::FindAll<Probe>()) order.push_back(found->label);
    EXPECT_EQ(order, (Entries{"a", "keeper"})) << "the loaded scene comes before the surviving objects";
}

TEST_F(SceneLoadTest, BackgroundLoadReportsProgressThenDone) {
    // Two objects per frame spread the building over several frames, so that progress between 0
    // and 0.9 can be seen.
    stage.GetEngine().Loader().SetBackgroundBudget(2);
    auto operation = SceneManager::LoadSceneInBackground("Second");
    std::vector<float> progress;
    // The cap of 20 samples keeps a load that does not finish from looping for ever. The old scene
    // must stay active on each pass until the operation is done.
    while (!operation->IsDone() && progress.size() < 20) {
        EXPECT_EQ(SceneManager::ActiveSceneName(), "Untitled");
        stage.Frames(1);
        progress.push_back(operation->Progress());
    }
    EXPECT_FALSE(operation->Failed());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
    // Second has 7 objects: a frame to read the file, then 2 + 2 + 2 + 1 built (the
    // last frame ends at 0.9, seen by the next frame's steps), then the switch.
    ASSERT_EQ(progress.size(), 6u);
    EXPECT_FLOAT_EQ(progress[0], 0.0f);
    // Building makes up the first 0.9 of the progress in proportion to the objects made: 2 of 7
    // give about 0.257, 4 give 0.514, 6 give 0.771 and all 7 give 0.9. The last tenth is the
    // switch.
    EXPECT_NEAR(progress[1], 0.9f * 2 / 7, 1e-6);
    EXPECT_FLOAT_EQ(progress[4], 0.9f);
    EXPECT_FLOAT_EQ(progress[5], 1.0f);
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
}

TEST_F(SceneLoadTest, LoadsThatCannotBeMadeAreRefusedAndTheSceneCarriesOn) {
    stage.Load("Basic");
    SceneManager::LoadScene("Nowhere");
    SceneManager::LoadScene(99);
    // A refused background load still returns an operation, so the caller learns of the failure
    // through Failed and not through a null pointer.
    auto operation = SceneManager::LoadSceneInBackground("Nowhere");
    stage.Frames(2);
    EXPECT_TRUE(operation->Failed());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Basic");
    EXPECT_TRUE(stage.Log().Contains("scene 'Nowhere' is not in the build list"));
    EXPECT_TRUE(stage.Log().Contains("no scene at build index 99"));
}

TEST_F(SceneLoadTest, TestScenesLoadByNameAndIndexButAreNotCountedAmongThePlayersScenes) {
    engine::SceneLoader& loader = stage.GetEngine().Loader();
    EXPECT_EQ(loader.SceneCount(), 3);
    EXPECT_EQ(SceneManager::SceneCount(), 3);
    EXPECT_EQ(loader.TestSceneCount(), 1);
    // Test scenes are numbered on from the counted ones: those take 0 to 2, so the single test
    // scene gets 3, and 4 is past the end and has an empty name.
    EXPECT_EQ(loader.BuildIndexOf("Gauge"), 3);
    EXPECT_EQ(loader.SceneNameAt(3), "Gauge");
    EXPECT_EQ(loader.SceneNameAt(4), "");

    SceneManager::LoadScene("Gauge");
    stage.Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Gauge");
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 3);
    // A restart reloads by the build index the loaded scene has.
    Ref<SceneObject> before = SceneObject::Find("Gauge");
    SceneManager::LoadScene(SceneManager::ActiveSceneIndex());
    stage.Frames(1);
    // Old and new object share the name, so finding one proves nothing by itself. The dead Ref
    // shows that the scene was really built again.
    EXPECT_FALSE(before);
    EXPECT_NE(SceneObject::Find("Gauge"), nullptr);
    auto background = SceneManager::LoadSceneInBackground(3);
    stage.Frames(6);
    EXPECT_TRUE(background->IsDone());
    // The message after the check is evaluated only when the check fails, so front is not called
    // on an empty list.
    EXPECT_TRUE(stage.Log().Lines().empty()) << stage.Log().Lines().front().text;
}

TEST_F(SceneLoadTest, AnImmediateLoadCancelsAPendingBackgroundLoad) {
    auto background = SceneManager::LoadSceneInBackground("Second");
    stage.Frames(1);  // the background load has read its file
    SceneManager::LoadScene("Basic");
    // Ten frames would be enough for the background load to switch in if it were still going, so
    // the scene staying Basic shows it was dropped.
    stage.Frames(10);
    EXPECT_TRUE(background->Failed());
    EXPECT_FALSE(background->IsDone());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Basic");
    EXPECT_TRUE(stage.Log().Contains("Background load of 'Second' failed: replaced by a load of 'Basic'"));
}

TEST_F(SceneLoadTest, ABackgroundLoadRequestedAfterAnImmediateOneInTheSameFrameWins) {
    SceneManager::LoadScene("Basic");
    auto background = SceneManager::LoadSceneInBackground("Second");
    stage.Frames(1);
    // The immediate load would have taken effect at the end of this frame. The scene is still
    // Untitled, so that load was dropped and not merely followed by the other.
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Untitled");
    stage.Frames(10);
    EXPECT_TRUE(background->IsDone());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
}

}  // namespace

namespace {

// Scenes of a build list of their own: a good one, faults of the file, and none at all.
class SceneReadAheadTest : public ::testing::Test {
protected:
    // Malformed breaks off in the middle of a value, Unknown has a key the reader does not accept,
    // and Missing is listed without a file being written for it.
    SceneReadAheadTest() {
        assets.Write("build.json", R"({"scenes": ["Good", "Other", "Malformed", "Unknown", "Missing"]})");
        assets.Write("scenes/Good.json", R"({"objects": [{"name": "First", "children": [{"name": "Child"}]},
                                                          {"name": "Second"}]})");
        assets.Write("scenes/Other.json", R"({"objects": [{"name": "Elsewhere"}]})");
        assets.Write("scenes/Malformed.json", R"({"objects": [{"name": )");
        assets.Write("scenes/Unknown.json", R"({"objects": [{"name": "A", "colour": 1}]})");
    }

    /// What a load of `scene` ends with: its error, or the depth-first names of its objects.
    static std::string LoadOutcome(engine::Engine& engine, const std::string& scene) {
        // An error is returned as text with a prefix, so that a failed load and a successful one
        // can be compared as plain strings.
        if (engine::Status status = engine.Loader().LoadNow(scene); !status) return "error: " + status.ErrorText();
        std::string names;
        engine.LoadedScene().Visit([&](SceneObject& object) {
            names += object.name + " ";
            // Returning true keeps the visit going. Each name is followed by a space, hence the
            // trailing space in the expected strings.
            return true;
        });
        return names;
    }

    test::TempDirectory assets{"fps-read-ahead"};
};

TEST_F(SceneReadAheadTest, ALoadReadAheadBuildsTheSameSceneAndFailsWithTheSameErrors) {
    for (const std::string scene : {"Good", "Malformed", "Unknown", "Missing"}) {
        SCOPED_TRACE(scene);
        std::string readThen, readAhead;
        {
            // Each way of loading gets its own stage in its own scope, so nothing the first engine
            // holds can help the second.
            test::Stage stage(test::AssetsAt(assets.Path()));
            readThen = LoadOutcome(stage.GetEngine(), scene);
        }
        {
            test::Stage stage(test::AssetsAt(assets.Path()));
            // Nothing is checked here even for the faulty scenes; their errors have to come out of
            // the load that follows.
            stage.GetEngine().Loader().ReadAhead(scene);
            readAhead = LoadOutcome(stage.GetEngine(), scene);
        }
        EXPECT_EQ(readAhead, readThen);
        // Equal outcomes could both be wrong, so the good scene is also compared with its known
        // names.
        if (scene == "Good") {
            EXPECT_EQ(readAhead, "First Child Second ");
        }
    }
}

// Guards against a document read ahead being built as another scene, or built again later.
TEST_F(SceneReadAheadTest, ALoadOfAnotherSceneDropsWhatWasReadAhead) {
    test::Stage stage(test::AssetsAt(assets.Path()));
    stage.GetEngine().Loader().ReadAhead("Good");
    EXPECT_EQ(LoadOutcome(stage.GetEngine(), "Other"), "Elsewhere ");
    // The file changes after it was read ahead. A document kept in memory would still give "First
    // Child Second ", so the new name proves a fresh read.
    assets.Write("scenes/Good.json", R"({"objects": [{"name": "Rewritten"}]})");
    EXPECT_EQ(LoadOutcome(stage.GetEngine(), "Good"), "Rewritten ");
}

}  // namespace
