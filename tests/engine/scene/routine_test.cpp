// Timed routines, delayed calls and messages by name.

#include <gtest/gtest.h>

#include "engine/probe.h"
#include "stage.h"

using engine::Routine;
using engine::SceneObject;
using test::Probe;

namespace {

// Fixture for routines, delayed calls and messages. Each test makes probes on its own stage,
// starts work on them, steps frames, and then reads either a local log or the journal, which is
// shared by the whole process. The expected counts rest on frames of 1/60 second: a wait of 0.5 is
// due on the 30th frame and one of 1.0 on the 60th.
class RoutineTest : public ::testing::Test {
protected:
    // The journal outlives each stage, so entries of the test before would otherwise be counted
    // here.
    void SetUp() override { test::Journal().clear(); }
    // The name doubles as the label that prefixes journal entries, as in "p:Ping". The label is
    // set only after AddComponent returns, so a step that ran inside that call would be recorded
    // under the default label.
    Probe& MakeProbe(const std::string& name = "Object") {
        Probe& probe = stage.Create(name).AddComponent<Probe>();
        probe.label = name;
        return probe;
    }
    test::Stage stage;
};

// The coroutine keeps a reference to the log, not a copy, so the vector must be alive whenever a
// step resumes. The three entries mark the three steps: one at the start, one after the wait and
// one a frame later.
Routine Steps(std::vector<std::string>& log, float wait) {
    log.push_back("first");
    co_await engine::WaitSeconds(wait);
    log.push_back("second");
    co_await engine::NextFrame();
    log.push_back("third");
}

// No frame is run here, so the first entry can only come from StartRoutine itself. The routine
// still counts as running because it is suspended in its wait.
TEST_F(RoutineTest, FirstStepRunsInsideTheStartCall) {
    Probe& probe = MakeProbe();
    std::vector<std::string> log;
    probe.StartRoutine(Steps(log, 1.0f), "Steps");
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    EXPECT_TRUE(probe.IsRoutineRunning("Steps"));
}

TEST_F(RoutineTest, ScaledWaitResumesOnTheFrameItsTimeIsReached) {
    Probe& probe = MakeProbe();
    std::vector<std::string> log;
    probe.StartRoutine(Steps(log, 0.5f), "Steps");
    // After 29 frames 29/60, about 0.483 seconds, have passed, which is short of 0.5; the 30th
    // frame reaches it.
    stage.Frames(29);
    EXPECT_EQ(log.size(), 1u);
    stage.Frames(1);
    EXPECT_EQ(log.size(), 2u);
    // NextFrame costs exactly one more frame, and a routine that has run to its end is no longer
    // found by name.
    stage.Frames(1);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_FALSE(probe.IsRoutineRunning("Steps"));
}

TEST_F(RoutineTest, ScaledWaitDoesNotAdvanceAtTimeScaleZeroButUnscaledWaitDoes) {
    Probe& probe = MakeProbe();
    std::vector<std::string> scaled;
    int unscaledSteps = 0;
    probe.StartRoutine(Steps(scaled, 0.5f));
    // The lambda captures nothing and gets the counter as a parameter because the closure is a
    // temporary that is gone after this statement, while the coroutine lives on. A capture would
    // be read through the dead closure, whereas parameters are kept in the coroutine's own frame.
    probe.StartRoutine([](int& steps) -> Routine {
        co_await engine::WaitUnscaled(0.5f);
        ++steps;
    }(unscaledSteps));
    engine::Time::SetTimeScale(0.0f);
    // Two seconds are four times the wait, so the unscaled routine finishes while the scaled one
    // has gained no time at all.
    stage.RunFor(2.0);
    EXPECT_EQ(scaled.size(), 1u);
    EXPECT_EQ(unscaledSteps, 1);
    engine::Time::SetTimeScale(1.0f);
    // Half a second is 30 frames, just enough for the whole scaled wait. The third entry would
    // need a 31st frame, so the log holds exactly two.
    stage.RunFor(0.5);
    EXPECT_EQ(scaled.size(), 2u);
}

TEST_F(RoutineTest, StoppedOrDeactivatedRoutinesRunNoFurtherStep) {
    struct Case {
        const char* what;
        std::function<void(Probe&)> end;
    };
    const Case cases[] = {
        {"stop by name", [](Probe& p) { p.StopRoutine("Tick"); }},
        {"stop all", [](Probe& p) { p.StopAllRoutines(); }},
        {"deactivation", [](Probe& p) { p.Owner().SetActive(false); }},
        {"parent deactivation", [](Probe& p) { p.Owner().Parent()->SetActive(false); }},
        {"destruction", [](Probe& p) { engine::Destroy(p.Owner()); }},
    };
    // The probes in this test are given no label, so their ticks are recorded under the default
    // "probe".
    auto ticks = [] { return std::count(test::Journal().begin(), test::Journal().end(), std::string("probe:Tick")); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Journal().clear();
        SceneObject& parent = stage.Create("Parent");
        SceneObject& child = stage.Create("Child", &parent);
        // The destruction case removes the child, after which the plain reference must not be
        // used. The Ref tests false then and guards the reactivation below.
        engine::Ref<SceneObject> childRef(child);
        Probe& probe = child.AddComponent<Probe>();
        probe.StartRoutine("Tick");
        stage.Frames(2);
        // One tick comes from the start call and one from each of the two frames, which makes 3.
        EXPECT_EQ(ticks(), 3);
        c.end(probe);
        stage.Frames(3);
        EXPECT_EQ(ticks(), 3);
        // Reactivating does not bring a routine back.
        parent.SetActive(true);
        if (childRef) childRef->SetActive(true);
        stage.Frames(1);
        EXPECT_EQ(ticks(), 3);
        // Destroying the parent takes a remaining child with it, and the frame after lets that
        // finish before the next case creates objects of the same names.
        engine::Destroy(parent);
        stage.Frames(1);
    }
}

// The stop is called from the first step, which runs inside StartRoutine, so the routine must
// already be known by its name at that moment. The count goes to 1, then 2, and the third
// increment is not reached.
TEST_F(RoutineTest, ARoutineStoppingItselfEndsAtItsNextSuspension) {
    Probe& probe = MakeProbe();
    int steps = 0;
    probe.StartRoutine([](Probe& p, int& count) -> Routine {
        ++count;
        p.StopRoutine("Self");
        ++count;  // the current step runs to its end
        co_await engine::NextFrame();
        ++count;
    }(probe, steps), "Self");
    stage.Frames(2);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(probe.IsRoutineRunning("Self"));
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheOuterOneGoesOn) {
    Probe& probe = MakeProbe();
    std::vector<std::string> log;
    probe.StartRoutine([](std::vector<std::string>& out) -> Routine {
        out.push_back("outer");
        co_await Steps(out, 0.1f);
        out.push_back("outer done");
    }(log));
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "first"}));
    // The inner wait of 0.1 seconds takes 6 frames and NextFrame one more, so 8 frames leave one
    // to spare.
    stage.Frames(8);
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "first", "second", "third", "outer done"}));
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefusedWithAWarning) {
    Probe& probe = MakeProbe();
    probe.Owner().SetActive(false);
    std::vector<std::string> log;
    // Steps is called before StartRoutine can refuse it, yet the log stays empty: calling the
    // coroutine only creates it, and its body waits for an accepted start.
    EXPECT_FALSE(probe.StartRoutine(Steps(log, 1.0f), "Steps"));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(stage.Log().Contains("Routine Steps not started"));
}

TEST_F(RoutineTest, DelayedCallRunsAfterItsDelayAndCanBeCancelledByName) {
    Probe& probe = MakeProbe("p");
    probe.CallLater("Ping", 1.0f);
    EXPECT_TRUE(probe.IsCallPending("Ping"));
    stage.Frames(59);
    EXPECT_TRUE(test::JournalOf("p").back() != "p:Ping");
    stage.Frames(1);
    EXPECT_EQ(std::count(test::Journal().begin(), test::Journal().end(), std::string("p:Ping")), 1);

    // Both calls fall due at the same time, so cancelling one by name must leave the other
    // pending.
    probe.CallLater("Ping", 0.5f);
    probe.CallLater("Hit", 0.5f);
    probe.CancelCall("Ping");
    stage.RunFor(2.0);
    EXPECT_EQ(std::count(test::Journal().begin(), test::Journal().end(), std::string("p:Ping")), 1);
    // CallLater passes no argument, and an operation that takes a number receives 0.
    EXPECT_EQ(probe.hits, std::vector<float>{0.0f});
}

// An inactive object records no frame steps, so the late Ping stays the last entry of "kept". For
// "doomed", a call that still ran would show up after Destroy.
TEST_F(RoutineTest, DelayedCallSurvivesDeactivationButDiesWithItsBehaviour) {
    Probe& kept = MakeProbe("kept");
    Probe& doomed = MakeProbe("doomed");
    kept.CallLater("Ping", 0.5f);
    doomed.CallLater("Ping", 0.5f);
    kept.Owner().SetActive(false);
    engine::Destroy(doomed.Owner());
    stage.RunFor(1.0);
    EXPECT_EQ(test::JournalOf("kept").back(), "kept:Ping");
    EXPECT_EQ(test::JournalOf("doomed").back(), "doomed:Destroy");
}

TEST_F(RoutineTest, DelayedCallOfAnUnregisteredNameWarns) {
    Probe& probe = MakeProbe();
    probe.CallLater("Nothing", 0.0f);
    stage.Frames(1);
    EXPECT_TRUE(stage.Log().Contains("Delayed call Nothing has no operation"));
}

TEST_F(RoutineTest, MessagesReachAnswerersOnTheObjectAndUpwardsAndAreIgnoredElsewhere) {
    SceneObject& root = stage.Create("Root");
    SceneObject& middle = stage.Create("Middle", &root);
    SceneObject& leaf = stage.Create("Leaf", &middle);
    Probe& rootProbe = root.AddComponent<Probe>();
    Probe& leafProbe = leaf.AddComponent<Probe>();
    test::Listener& listener = leaf.AddComponent<test::Listener>();

    leaf.Send("Ping");
    EXPECT_EQ(listener.pings, 1);
    // The message climbs from Leaf past Middle, which has no component, to Root. It does not stop
    // at the first answerer, so both probes are hit.
    leaf.SendUpwards("Hit", 2.5f);
    EXPECT_EQ(leafProbe.hits, std::vector<float>{2.5f});
    EXPECT_EQ(rootProbe.hits, std::vector<float>{2.5f});
    middle.Send("Hit", 1.0f);  // nobody answers on Middle
    root.Send("NoSuchOperation");
    // Still one hit: the plain Send to Middle did not climb to its parent. Unlike a delayed call,
    // a message without an answerer logs nothing.
    EXPECT_EQ(rootProbe.hits.size(), 1u);
    EXPECT_TRUE(stage.Log().Lines().empty());
}

// The operation is taken by value so that the coroutine shares ownership of it while suspended.
// The flag stores IsDone at the moment of resuming, so waking too early would leave it false.
Routine AwaitLoad(std::shared_ptr<engine::LoadOperation> operation, bool& resumed) {
    co_await engine::WaitForLoad(operation);
    resumed = operation->IsDone();
}

TEST_F(RoutineTest, WaitForLoadResumesWhenTheBackgroundLoadIsDone) {
    Probe& probe = MakeProbe();
    // The scene switch would otherwise destroy the owner, and its routine with it, before the wait
    // could end.
    probe.Owner().KeepAcrossLoads();
    bool resumed = false;
    auto operation = engine::SceneManager::LoadSceneInBackground("Basic");
    probe.StartRoutine(AwaitLoad(operation, resumed));
    // The limit of 100 frames turns a load that does not finish into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 100 && !resumed; ++i) stage.Frames(1);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Basic");
}

}  // namespace
