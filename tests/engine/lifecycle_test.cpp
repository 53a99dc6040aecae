// Destruction batches, routines on objects that go away, competing scene loads and
// scene switches requested from inside a frame.

#include <gtest/gtest.h>

#include "engine/scene/scheduler.h"
#include "probe.h"
#include "stage.h"

using engine::SceneManager;
using engine::SceneObject;
using test::Journal;
using test::JournalOf;
using test::Probe;
using Entries = std::vector<std::string>;

namespace {

// The journal is shared by the probes of different tests, so it is emptied before each one. The
// stage is a member and is built before SetUp runs, so entries made while building it are cleared
// too.
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }

    static Probe& Add(SceneObject& object, const std::string& label) {
        Probe& probe = object.AddComponent<Probe>();
        probe.label = label;
        return probe;
    }

    test::Stage stage;
};

// Guards against freeing one object of a batch before the next one's destruction steps.
TEST_F(LifecycleTest, DestructionStepsOfABatchStillSeeEveryObjectOfIt) {
    // Runs both orders of destruction, since freeing objects one by one would break just one of
    // them.
    for (bool destroyWatcherFirst : {false, true}) {
        SCOPED_TRACE(destroyWatcherFirst ? "watcher destroyed first" : "watched destroyed first");
        SceneObject& watched = stage.Create("Watched");
        SceneObject& watcher = stage.Create("Watcher");
        Probe& probe = Add(watcher, "watcher");
        probe.other = watched;
        std::string seen;
        // Runs in the watcher's destruction step. Had the watched object been freed by then, the
        // reference would be empty and the text would be "nothing".
        probe.onDestroy = [&seen](Probe& self) { seen = self.other ? self.other->name : "nothing"; };
        if (destroyWatcherFirst) engine::Destroy(watcher);
        engine::Destroy(watched);
        if (!destroyWatcherFirst) engine::Destroy(watcher);
        // Both Destroy calls come before this one frame, which puts the two objects into the same
        // batch.
        stage.Frames(1);
        EXPECT_EQ(seen, "Watched");
        EXPECT_EQ(SceneObject::Find("Watched"), nullptr);
        EXPECT_EQ(SceneObject::Find("Watcher"), nullptr);
    }
}

TEST_F(LifecycleTest, RoutinesAndDelayedCallsOnObjectsInNoSceneAreRefused) {
    auto detached = std::make_unique<SceneObject>("Loose");
    Probe& probe = Add(*detached, "loose");
    EXPECT_FALSE(probe.StartRoutine(probe.Tick(), "Tick"));
    probe.CallLater("Ping", 0.1f);
    EXPECT_FALSE(probe.IsCallPending("Ping"));
    // Freed before any frame runs, so a routine or delayed call that had been accepted after all
    // would have to act on a freed probe.
    detached.reset();
    stage.Frames(10);
    EXPECT_TRUE(JournalOf("loose").empty());
    EXPECT_TRUE(stage.Log().Contains("Routine Tick not started: object 'Loose' is in no scene"));
    EXPECT_TRUE(stage.Log().Contains("Delayed call Ping not made: object 'Loose' is in no scene"));
}

// Guards against resuming a routine whose behaviour was freed without destruction steps.
TEST_F(LifecycleTest, ARoutineWhoseOwnerWasFreedIsDroppedNotResumed) {
    SceneObject& parent = stage.Create("Parent");
    SceneObject& child = stage.Create("Child", &parent);
    Probe& probe = Add(child, "child");
    probe.StartRoutine(probe.Tick(), "Tick");
    stage.Frames(1);
    const size_t before = Journal().size();
    // DetachChild hands over ownership and reset frees the child at once, while its routine is
    // still waiting. The running count of 0 below shows that the routine is dropped and not left
    // waiting for good.
    parent.DetachChild(child).reset();  // engine side: freed without any step
    stage.Frames(3);
    EXPECT_EQ(Journal().size(), before);
    EXPECT_EQ(stage.GetEngine().Routines().RunningCount(), 0);
}

TEST_F(LifecycleTest, AnImmediateLoadCancelsAPendingBackgroundLoad) {
    auto background = SceneManager::LoadSceneInBackground("Second");
    stage.Frames(1);  // the background load has read its file
    SceneManager::LoadScene("Basic");
    stage.Frames(10);
    // A replaced load ends as failed and never becomes done, so code that waits for IsDone alone
    // would wait forever.
    EXPECT_TRUE(background->Failed());
    EXPECT_FALSE(background->IsDone());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Basic");
    EXPECT_TRUE(stage.Log().Contains("Background load of 'Second' failed: replaced by a load of 'Basic'"));
}

TEST_F(LifecycleTest, ABackgroundLoadRequestedAfterAnImmediateOneInTheSameFrameWins) {
    SceneManager::LoadScene("Basic");
    auto background = SceneManager::LoadSceneInBackground("Second");
    stage.Frames(1);
    // The background load needs more than this frame, so the first scene is still active. A switch
    // to the earlier requested "Basic" would show here.
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Untitled");
    stage.Frames(10);
    EXPECT_TRUE(background->IsDone());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
}

std::unique_ptr<engine::Scene> EmptyScene(const std::string& name) { return std::make_unique<engine::Scene>(name); }

// Guards against a scene switch from inside a step freeing what the frame's lists hold.
TEST_F(LifecycleTest, ReplacingTheLoadedSceneInsideAFrameIsRefused) {
    Probe& probe = Add(stage.Create("Switcher"), "switcher");
    // Added after the switcher, so its step in the frame is still to come when the switch is
    // requested. Freeing the scene at that point would take this object away under the running
    // frame.
    Add(stage.Create("Later"), "later");
    stage.Frames(1);
    probe.onFrame = [](Probe&) { engine::Engine::Current().ReplaceLoadedScene(EmptyScene("Elsewhere")); };
    // In debug builds the block must end the process with this message. With NDEBUG defined the
    // block simply runs, and its own checks apply: the switch waits for the end of the frame and
    // is logged.
    EXPECT_DEBUG_DEATH(
        {
            stage.Frames(1);
            EXPECT_EQ(SceneManager::ActiveSceneName(), "Elsewhere");
            EXPECT_EQ(JournalOf("later").back(), "later:Destroy") << "the frame ran to its end first";
            EXPECT_TRUE(stage.Log().Contains(
                "ReplaceLoadedScene called inside a frame; the scene switches at the end of the frame"));
        },
        "ReplaceLoadedScene called inside a frame");
}

}  // namespace
