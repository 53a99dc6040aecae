// Step order within a frame, activation and destruction of the engine model, routines on
// objects that go away, and scene switches requested from inside a frame.

#include <gtest/gtest.h>

#include "engine/scene/scheduler.h"
#include "probe.h"
#include "stage.h"

using engine::Ref;
using engine::SceneManager;
using engine::SceneObject;
using test::Journal;
using test::JournalOf;
using test::Probe;
using Entries = std::vector<std::string>;

namespace {

// Google Test makes a new fixture object for each test, so every test starts with its own stage.
// The journal lives outside the fixture and carries over, which is why SetUp empties it.
class StepsTest : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }

    // The label is set before AddComponent because adding to an active object runs the creation
    // and activation steps inside that call, and they are journalled under the label. The object
    // takes ownership; the returned reference holds only as long as the component lives.
    Probe& Add(SceneObject& object, const std::string& label) {
        auto probe = std::make_unique<Probe>();
        probe->label = label;
        return static_cast<Probe&>(object.AddComponent(std::move(probe)));
    }

    test::Stage stage;
};

// Each kind of step finishes for all objects before the next kind begins. Within a kind, a parent
// comes before its children and those before the next root, so b, a child of a, precedes c.
TEST_F(StepsTest, FrameRunsStartsThenFramesInHierarchyOrderThenRoutinesThenAfterFrames) {
    SceneObject& a = stage.Create("A");
    SceneObject& b = stage.Create("B", &a);
    SceneObject& c = stage.Create("C");
    Probe& pa = Add(a, "a");
    Add(b, "b");
    Add(c, "c");
    pa.StartRoutine(pa.Tick(), "Tick");
    // Drops what was logged during setup, so the list below covers exactly one frame.
    Journal().clear();

    stage.Frames(1);
    EXPECT_EQ(Journal(), (Entries{"a:Start", "b:Start", "c:Start", "a:Frame", "b:Frame", "c:Frame", "a:Tick",
                                  "a:AfterFrame", "b:AfterFrame", "c:AfterFrame"}));
}

TEST_F(StepsTest, CreationAndActivationRunWhenAddedToAnActiveObjectAndStartWaitsForTheFrame) {
    SceneObject& object = stage.Create("Object");
    Add(object, "p");
    EXPECT_EQ(Journal(), (Entries{"p:Create", "p:Activate"}));
    // Two frames, to show that Start runs once while Frame and AfterFrame repeat.
    stage.Frames(2);
    EXPECT_EQ(JournalOf("p"), (Entries{"p:Create", "p:Activate", "p:Start", "p:Frame", "p:AfterFrame", "p:Frame",
                                       "p:AfterFrame"}));
}

TEST_F(StepsTest, CreationOfAnInactiveObjectIsDeferredToItsFirstActivation) {
    SceneObject& parent = stage.Create("Parent");
    parent.SetActive(false);
    // The child is never switched off itself; it counts as inactive through its parent alone.
    SceneObject& child = stage.Create("Child", &parent);
    Add(child, "child");
    stage.Frames(3);
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(child.ActiveInHierarchy());

    // Creation and activation run inside this call, before any frame. Start still waits for the
    // next frame and is therefore the third entry, index 2.
    parent.SetActive(true);
    EXPECT_EQ(Journal(), (Entries{"child:Create", "child:Activate"}));
    stage.Frames(1);
    EXPECT_EQ(JournalOf("child")[2], "child:Start");
}

TEST_F(StepsTest, DeactivatingThenActivatingInOneCallRunsDisablingAndActivationAgain) {
    SceneObject& object = stage.Create("Object");
    Probe& probe = Add(object, "p");
    probe.onFrame = [&](Probe&) {
        // The counter limits the switching to the first frame; otherwise the second frame would
        // log another Disable and Activate.
        if (probe.count++ == 0) {
            object.SetActive(false);
            object.SetActive(true);
        }
    };
    stage.Frames(2);
    // Activation repeats after the switch but Start does not, and the object still gets AfterFrame
    // in the frame in which it was switched off and on.
    EXPECT_EQ(JournalOf("p"), (Entries{"p:Create", "p:Activate", "p:Start", "p:Frame", "p:Disable", "p:Activate",
                                       "p:AfterFrame", "p:Frame", "p:AfterFrame"}));
}

TEST_F(StepsTest, ActivationChangedFromInsideAStepIsReconciled) {
    // Deactivating the object from its own activation step leaves it disabled once.
    SceneObject& object = stage.Create("Object");
    // Inactive first, so that Add runs no steps yet and the handler below is in place before the
    // first activation.
    object.SetActive(false);
    Probe& probe = Add(object, "p");
    probe.onActivate = [&](Probe&) { object.SetActive(false); };
    object.SetActive(true);
    // The nested SetActive(false) must end in exactly one Disable. The outer SetActive(true) may
    // not activate the object again once the handler has returned.
    EXPECT_EQ(Journal(), (Entries{"p:Create", "p:Activate", "p:Disable"}));
    EXPECT_FALSE(probe.IsActiveAndEnabled());
    stage.Frames(1);
    // Still three entries after a frame: a probe left disabled gets neither Start nor Frame.
    EXPECT_EQ(JournalOf("p").size(), 3u);
}

TEST_F(StepsTest, DisabledBehaviourIsCreatedButNeitherActivatedNorStartedUntilEnabled) {
    SceneObject& object = stage.Create("Object");
    auto probe = std::make_unique<Probe>();
    probe->label = "p";
    // Disabled before it is attached, which is why Add() is not used: it would attach an enabled
    // probe and activate it at once.
    probe->SetEnabled(false);
    Probe& added = static_cast<Probe&>(object.AddComponent(std::move(probe)));
    stage.Frames(2);
    // Creation depends on the object being active, not on the component being enabled, so it is
    // the one step that runs here.
    EXPECT_EQ(Journal(), (Entries{"p:Create"}));
    added.SetEnabled(true);
    stage.Frames(1);
    EXPECT_EQ(Journal(), (Entries{"p:Create", "p:Activate", "p:Start", "p:Frame", "p:AfterFrame"}));
    added.SetEnabled(false);
    EXPECT_EQ(Journal().back(), "p:Disable");
}

TEST_F(StepsTest, ObjectsCreatedDuringFrameStepsStartOnTheNextFrameBeforeTheirFirstFrameStep) {
    SceneObject& spawner = stage.Create("Spawner");
    Probe& probe = Add(spawner, "spawner");
    probe.onFrame = [&](Probe&) {
        // Spawns once only. Creation and activation run inside Add, in the middle of the frame,
        // but the newcomer gets no Start, Frame or AfterFrame until the next one.
        if (probe.count++ == 0) Add(stage.Create("Spawned"), "spawned");
    };
    stage.Frames(1);
    EXPECT_EQ(JournalOf("spawned"), (Entries{"spawned:Create", "spawned:Activate"}));
    stage.Frames(1);
    EXPECT_EQ(JournalOf("spawned"),
              (Entries{"spawned:Create", "spawned:Activate", "spawned:Start", "spawned:Frame", "spawned:AfterFrame"}));
}

TEST_F(StepsTest, DestructionTakesEffectAtTheEndOfTheFrameChildrenIncluded) {
    SceneObject& parent = stage.Create("Parent");
    SceneObject& child = stage.Create("Child", &parent);
    Add(parent, "parent");
    Probe& childProbe = Add(child, "child");
    stage.Frames(1);
    Journal().clear();

    Ref<SceneObject> parentRef(parent);
    Ref<Probe> childRef(childProbe);
    // Both flags start with the value that fails the test, so a handler that never runs cannot
    // pass unnoticed.
    bool aliveDuringFrame = false;
    bool foundAfterDestroy = true;
    // Created after Parent and therefore stepped after it and its child. Both have already logged
    // Frame when Destroy is called; their AfterFrame is then skipped, and Disable and Destroy
    // follow at the end of the frame.
    Probe& killer = Add(stage.Create("Killer"), "killer");
    killer.onFrame = [&](Probe&) {
        engine::Destroy(parent);
        aliveDuringFrame = static_cast<bool>(parentRef) && static_cast<bool>(childRef);
        foundAfterDestroy = SceneObject::Find("Child") != nullptr;
    };
    stage.Frames(1);
    EXPECT_TRUE(aliveDuringFrame);
    EXPECT_FALSE(foundAfterDestroy) << "an object waiting for destruction is left out of queries";
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(JournalOf("parent"), (Entries{"parent:Frame", "parent:Disable", "parent:Destroy"}));
    EXPECT_EQ(JournalOf("child"), (Entries{"child:Frame", "child:Disable", "child:Destroy"}));
}

TEST_F(StepsTest, DelayedDestructionWaitsForScaledTime) {
    SceneObject& object = stage.Create("Object");
    Ref<SceneObject> ref(object);
    engine::Destroy(object, 0.5f);
    // The object survives 29 frames and goes in the 30th, which fits a step of 1/60 second: 29
    // steps make about 0.483 s, 30 make 0.5 s.
    stage.Frames(29);
    EXPECT_TRUE(ref);
    stage.Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(StepsTest, DestroyingOneComponentLeavesTheObject) {
    SceneObject& object = stage.Create("Object");
    Probe& probe = Add(object, "p");
    Ref<Probe> ref(probe);
    engine::Destroy(probe);
    // The query stops finding the component at once, before the frame that frees it has run.
    EXPECT_EQ(object.GetComponent<Probe>(), nullptr);
    stage.Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(object.ComponentCount(), 1);
    EXPECT_EQ(JournalOf("p").back(), "p:Destroy");
}

TEST_F(StepsTest, QueriesFollowHierarchyOrderAndSkipInactiveObjects) {
    SceneObject& first = stage.Create("First");
    SceneObject& nested = stage.Create("Nested", &first);
    SceneObject& hidden = stage.Create("Hidden");
    SceneObject& last = stage.Create("Last");
    for (SceneObject* object : {&first, &nested, &hidden, &last}) {
        object->tag = "Enemy";
        Add(*object, object->name);
    }
    // Switched off only after it got its tag and Probe, so its absence below comes from being
    // inactive and not from lacking either.
    hidden.SetActive(false);

    std::vector<std::string> names;
    for (Probe* probe : SceneObject::FindAll<Probe>()) names.push_back(probe->Owner().name);
    EXPECT_EQ(names, (Entries{"First", "Nested", "Last"}));
    EXPECT_EQ(SceneObject::FindFirst<Probe>()->label, "First");
    // Four objects carry the tag; Hidden is the one left out.
    EXPECT_EQ(SceneObject::FindAllWithTag("Enemy").size(), 3u);
    EXPECT_EQ(SceneObject::Find("Hidden"), nullptr);
    EXPECT_EQ(first.FindChild("Nested"), &nested);
    EXPECT_EQ(first.Child(0), &nested);
    EXPECT_EQ(first.Child(1), nullptr);
    // The search downwards starts at the object itself, and so does the search upwards below:
    // Nested finds its own Probe before the one on First.
    EXPECT_EQ(first.GetComponentInChildren<Probe>()->label, "First");
    EXPECT_EQ(first.GetComponentsInChildren<Probe>().size(), 2u);
    EXPECT_EQ(nested.GetComponentInParent<Probe>()->label, "Nested");
    EXPECT_EQ(nested.GetComponentInParent<test::Listener>(), nullptr);
}

TEST_F(StepsTest, ReparentingUnderAnInactiveParentDisables) {
    SceneObject& hidden = stage.Create("Hidden");
    hidden.SetActive(false);
    SceneObject& object = stage.Create("Object");
    Add(object, "p");
    // Activity is worked out again when the parent changes, so the steps run inside SetParent
    // without any SetActive call on the object.
    object.SetParent(&hidden);
    EXPECT_EQ(Journal().back(), "p:Disable");
    object.SetParent(nullptr);
    EXPECT_EQ(Journal().back(), "p:Activate");
    hidden.SetParent(&object);
    object.SetParent(&hidden);  // a cycle is refused
    // After the refusal the object is still a root and Hidden is still its child.
    EXPECT_EQ(object.Parent(), nullptr);
    EXPECT_TRUE(stage.Log().Contains("cannot be put under itself"));
}

TEST_F(StepsTest, ARootKeptAcrossLoadsInItsCreationStepDoesNotCostTheNextRootItsSteps) {
    // These objects are in no scene yet, so Add runs no steps on them and the onCreate handler can
    // still be set afterwards.
    std::vector<std::unique_ptr<SceneObject>> roots;
    for (const char* name : {"keeper", "next"}) {
        auto object = std::make_unique<SceneObject>(name);
        Add(*object, name);
        roots.push_back(std::move(object));
    }
    // Keeping the first root while the roots are being given their creation steps must not disturb
    // that walk: if the list shrank under a plain index, "next" would move into the slot already
    // passed and be skipped.
    roots[0]->GetComponent<Probe>()->onCreate = [](Probe& p) { p.Owner().KeepAcrossLoads(); };
    stage.LoadBuilt("Built", -1, std::move(roots));
    EXPECT_EQ(Journal(), (Entries{"keeper:Create", "keeper:Activate", "next:Create", "next:Activate"}));
}

}  // namespace

namespace {

// Uses no fixture, because the fixture's stage would outlive the checks. The inner block destroys
// the stage first, and the journal remains to be read.
TEST(EngineShutdownTest, ObjectsMadeByDestructionStepsGetTheirOwnDestructionSteps) {
    test::Journal().clear();
    {
        test::Stage stage;
        auto& probe = stage.Create("First").AddComponent<test::Probe>();
        probe.onDestroy = [](test::Probe&) {
            auto spawned = std::make_unique<test::Probe>();
            spawned->label = "spawned";
            engine::SceneObject::Create("Spawned").AddComponent(std::move(spawned));
        };
    }
    // The spawned probe has no Start because no frame runs after its creation, but it still gets
    // both Disable and Destroy.
    EXPECT_EQ(test::JournalOf("spawned"),
              (std::vector<std::string>{"spawned:Create", "spawned:Activate", "spawned:Disable", "spawned:Destroy"}));
}

// Guards against freeing one object of a batch before the next one's destruction steps.
TEST_F(StepsTest, DestructionStepsOfABatchStillSeeEveryObjectOfIt) {
    // Both orders are tried, because freeing each object right after its own steps would show up
    // only when the watched one goes first.
    for (bool destroyWatcherFirst : {false, true}) {
        SCOPED_TRACE(destroyWatcherFirst ? "watcher destroyed first" : "watched destroyed first");
        SceneObject& watched = stage.Create("Watched");
        SceneObject& watcher = stage.Create("Watcher");
        Probe& probe = Add(watcher, "watcher");
        probe.other = watched;
        std::string seen;
        // Reads through the reference during destruction; a watched object already freed would
        // leave "nothing".
        probe.onDestroy = [&seen](Probe& self) { seen = self.other ? self.other->name : "nothing"; };
        if (destroyWatcherFirst) engine::Destroy(watcher);
        engine::Destroy(watched);
        if (!destroyWatcherFirst) engine::Destroy(watcher);
        stage.Frames(1);
        EXPECT_EQ(seen, "Watched");
        EXPECT_EQ(SceneObject::Find("Watched"), nullptr);
        EXPECT_EQ(SceneObject::Find("Watcher"), nullptr);
    }
}

TEST_F(StepsTest, RoutinesAndDelayedCallsOnObjectsInNoSceneAreRefused) {
    auto detached = std::make_unique<SceneObject>("Loose");
    Probe& probe = Add(*detached, "loose");
    EXPECT_FALSE(probe.StartRoutine(probe.Tick(), "Tick"));
    probe.CallLater("Ping", 0.1f);
    EXPECT_FALSE(probe.IsCallPending("Ping"));
    // Frees the object before the frames run, so a routine or call that had been queued despite
    // the refusal would now act on a freed probe.
    detached.reset();
    stage.Frames(10);
    EXPECT_TRUE(JournalOf("loose").empty());
    EXPECT_TRUE(stage.Log().Contains("Routine Tick not started: object 'Loose' is in no scene"));
    EXPECT_TRUE(stage.Log().Contains("Delayed call Ping not made: object 'Loose' is in no scene"));
}

// Guards against resuming a routine whose behaviour was freed without destruction steps.
TEST_F(StepsTest, ARoutineWhoseOwnerWasFreedIsDroppedNotResumed) {
    SceneObject& parent = stage.Create("Parent");
    SceneObject& child = stage.Create("Child", &parent);
    Probe& probe = Add(child, "child");
    probe.StartRoutine(probe.Tick(), "Tick");
    stage.Frames(1);
    // Counted after the first frame, so any later entry, a destruction step included, makes the
    // sizes differ.
    const size_t before = Journal().size();
    parent.DetachChild(child).reset();  // engine side: freed without any step
    stage.Frames(3);
    EXPECT_EQ(Journal().size(), before);
    // The routine must be gone from the list, not merely idle in it.
    EXPECT_EQ(stage.GetEngine().Routines().RunningCount(), 0);
}

std::unique_ptr<engine::Scene> EmptyScene(const std::string& name) { return std::make_unique<engine::Scene>(name); }

// Guards against a scene switch from inside a step freeing what the frame's lists hold.
TEST_F(StepsTest, ReplacingTheLoadedSceneInsideAFrameIsRefused) {
    Probe& probe = Add(stage.Create("Switcher"), "switcher");
    // Comes after Switcher in the frame's order, so its step is still to come when the replacement
    // is requested.
    Add(stage.Create("Later"), "later");
    stage.Frames(1);
    probe.onFrame = [](Probe&) { engine::Engine::Current().ReplaceLoadedScene(EmptyScene("Elsewhere")); };
    // In a debug build the block runs in a child process and must die with the given message. In a
    // build with NDEBUG it runs normally in this process, and the checks inside it apply: the
    // frame finishes and the scene switches at its end.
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
