// Easing curves, and the tween service driven by the headless stage's frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

#include "engine/scene/field_codec.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "platform/tween.h"
#include "stage.h"

// Counts heap allocations, so the steady-state test can see that an update pass makes none.
// Kept out of line: inlined into callers, optimised builds would flag malloc and free
// pairing with new and delete.
namespace {
// Atomic because any thread may allocate. It is constant-initialised, so allocations made while
// other statics are being built are counted correctly too.
std::atomic<long> g_allocations{0};
}

// Replaces the global operator for the whole test program; the standard array form calls it as
// well, so vectors and arrays are both counted.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++g_allocations;
    // malloc(0) may return null, which would look like running out of memory, so at least one byte
    // is requested.
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
// Blocks come from malloc above, so both the plain and the sized form must hand them to free.
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }

using engine::Color;
using engine::SceneObject;
using engine::Vec3;
using tween::ColorTween;
using tween::Ease;
using tween::EaseType;
using tween::LoopType;
using tween::TweenHandle;
using tween::Tweens;
using tween::VectorTween;

namespace {

// ---------------------------------------------------------------- curves

enum class Shape { In, Out, InOut, Other };

// `low` and `high` are limits the curve may not cross. The two flags demand more: that the curve
// really goes below 0 or above 1 somewhere.
struct EaseCase {
    EaseType type;
    const char* name;
    Shape shape;  // where t = 0.5 lands against the straight line
    float low, high;
    bool dipsBelowZero, overshootsOne;
};

// In declaration order: the row index is the number scene data selects the curve by.
const EaseCase kEaseCases[] = {
    {EaseType::easeInQuad, "easeInQuad", Shape::In, 0, 1, false, false},
    {EaseType::easeOutQuad, "easeOutQuad", Shape::Out, 0, 1, false, false},
    {EaseType::easeInOutQuad, "easeInOutQuad", Shape::InOut, 0, 1, false, false},
    {EaseType::easeInCubic, "easeInCubic", Shape::In, 0, 1, false, false},
    {EaseType::easeOutCubic, "easeOutCubic", Shape::Out, 0, 1, false, false},
    {EaseType::easeInOutCubic, "easeInOutCubic", Shape::InOut, 0, 1, false, false},
    {EaseType::easeInQuart, "easeInQuart", Shape::In, 0, 1, false, false},
    {EaseType::easeOutQuart, "easeOutQuart", Shape::Out, 0, 1, false, false},
    {EaseType::easeInOutQuart, "easeInOutQuart", Shape::InOut, 0, 1, false, false},
    {EaseType::easeInQuint, "easeInQuint", Shape::In, 0, 1, false, false},
    {EaseType::easeOutQuint, "easeOutQuint", Shape::Out, 0, 1, false, false},
    {EaseType::easeInOutQuint, "easeInOutQuint", Shape::InOut, 0, 1, false, false},
    {EaseType::easeInSine, "easeInSine", Shape::In, 0, 1, false, false},
    {EaseType::easeOutSine, "easeOutSine", Shape::Out, 0, 1, false, false},
    {EaseType::easeInOutSine, "easeInOutSine", Shape::InOut, 0, 1, false, false},
    {EaseType::easeInExpo, "easeInExpo", Shape::In, 0, 1, false, false},
    {EaseType::easeOutExpo, "easeOutExpo", Shape::Out, 0, 1, false, false},
    {EaseType::easeInOutExpo, "easeInOutExpo", Shape::InOut, 0, 1, false, false},
    {EaseType::easeInCirc, "easeInCirc", Shape::In, 0, 1, false, false},
    {EaseType::easeOutCirc, "easeOutCirc", Shape::Out, 0, 1, false, false},
    {EaseType::easeInOutCirc, "easeInOutCirc", Shape::InOut, 0, 1, false, false},
    {EaseType::linear, "linear", Shape::InOut, 0, 1, false, false},
    {EaseType::spring, "spring", Shape::Other, 0, 1.5f, false, true},
    {EaseType::easeInBounce, "easeInBounce", Shape::In, 0, 1, false, false},
    {EaseType::easeOutBounce, "easeOutBounce", Shape::Out, 0, 1, false, false},
    {EaseType::easeInOutBounce, "easeInOutBounce", Shape::InOut, 0, 1, false, false},
    {EaseType::easeInBack, "easeInBack", Shape::In, -0.2f, 1, true, false},
    {EaseType::easeOutBack, "easeOutBack", Shape::Out, 0, 1.2f, false, true},
    {EaseType::easeInOutBack, "easeInOutBack", Shape::InOut, -0.2f, 1.2f, true, true},
    {EaseType::easeInElastic, "easeInElastic", Shape::In, -0.5f, 1.5f, true, false},
    {EaseType::easeOutElastic, "easeOutElastic", Shape::Out, -0.5f, 1.5f, false, true},
    {EaseType::easeInOutElastic, "easeInOutElastic", Shape::InOut, -0.5f, 1.5f, true, true},
    {EaseType::punch, "punch", Shape::Other, -0.5f, 1.5f, false, true},
};

TEST(EaseTest, EveryCurveRunsFromZeroToOneWithItsShapeAndBounds) {
    // Ties the table to the members numbered 0 to 32; a new curve needs its row in the same
    // position as its number.
    ASSERT_EQ(std::size(kEaseCases), 33u);
    constexpr int kSamples = 1000;
    constexpr float kSlack = 1e-5f;
    for (size_t row = 0; row < std::size(kEaseCases); ++row) {
        const EaseCase& c = kEaseCases[row];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(c.type), static_cast<int>(row));
        EXPECT_EQ(engine::EnumName(c.type), c.name);
        // Exact equality, with no tolerance, because tweens have to land precisely on their end
        // values.
        EXPECT_EQ(Ease(c.type, 0.0f), 0.0f);
        EXPECT_EQ(Ease(c.type, 1.0f), 1.0f);

        // Halfway along, an In curve is still behind the straight line, an Out curve is ahead of
        // it, and an InOut curve crosses it. Shape::Other makes no claim here.
        const float half = Ease(c.type, 0.5f);
        if (c.shape == Shape::In) {
            EXPECT_LT(half, 0.5f);
        }
        if (c.shape == Shape::Out) {
            EXPECT_GT(half, 0.5f);
        }
        if (c.shape == Shape::InOut) {
            EXPECT_NEAR(half, 0.5f, kSlack);
        }

        // Zero is a fair start for all four, since each curve has just been checked to begin at
        // exactly 0.
        float low = 0.0f, high = 0.0f, biggestStep = 0.0f, previous = 0.0f;
        for (int i = 0; i <= kSamples; ++i) {
            const float value = Ease(c.type, static_cast<float>(i) / kSamples);
            low = std::min(low, value);
            high = std::max(high, value);
            // The first sample has nothing before it to compare with. Samples are 0.001 apart in
            // t, so the limit of 0.05 below allows a slope of up to 50.
            if (i > 0) biggestStep = std::max(biggestStep, std::fabs(value - previous));
            previous = value;
        }
        EXPECT_GE(low, c.low - kSlack);
        EXPECT_LE(high, c.high + kSlack);
        if (c.dipsBelowZero) {
            EXPECT_LT(low, 0.0f);
        }
        if (c.overshootsOne) {
            EXPECT_GT(high, 1.0f);
        }
        // No jumps, such as halves of an in-out curve that fail to meet, or a formula that
        // misses the exact end it is pinned to.
        EXPECT_LT(biggestStep, 0.05f);
    }
}

TEST(EaseTest, ValuesThatAreNoMemberEaseLinearlyAndTIsClamped) {
    // -1 and 33 sit directly outside the valid numbers 0 to 32, where a wrong bounds check would
    // show first.
    for (int number : {-1, 33, 99}) {
        SCOPED_TRACE(number);
        EXPECT_FLOAT_EQ(Ease(static_cast<EaseType>(number), 0.3f), 0.3f);
    }
    // Back curves leave the 0 to 1 range by themselves, so an unclamped t would give a visibly
    // different result. NaN has to be treated as the start.
    EXPECT_EQ(Ease(EaseType::easeOutBack, -2.0f), 0.0f);
    EXPECT_EQ(Ease(EaseType::easeInBack, 3.0f), 1.0f);
    EXPECT_EQ(Ease(EaseType::easeOutExpo, std::nanf("")), 0.0f);
}

TEST(EaseTest, LoopTypesAreNamedForSceneData) {
    EXPECT_EQ(engine::EnumName(LoopType::none), "none");
    EXPECT_EQ(engine::EnumName(LoopType::loop), "loop");
    EXPECT_EQ(engine::EnumName(LoopType::pingPong), "pingPong");
}

// ---------------------------------------------------------------- the service

// What a tween handed to its callbacks: every value, and the number of values seen
// when each completion came (so the order of the two is visible).
struct Recorder {
    std::vector<Vec3> values;
    // An entry of 30 means the completion came after the 30th value and before any 31st.
    std::vector<size_t> completions;

    // The callbacks hold `this`, so the recorder must stay in place and outlive the tween, or the
    // tween must be destroyed first.
    VectorTween Request(SceneObject& owner, Vec3 from, Vec3 to, float duration, EaseType ease = EaseType::linear) {
        VectorTween request;
        request.owner = &owner;
        request.from = from;
        request.to = to;
        request.duration = duration;
        request.ease = ease;
        request.onUpdate = [this](const Vec3& value) { values.push_back(value); };
        request.onComplete = [this] { completions.push_back(values.size()); };
        return request;
    }
};

// Each test gets its own engine. The members are built in this order because `owner` is created in
// the running stage, and `owner` is a reference that must not be used once a test has destroyed
// the object.
class TweenTest : public ::testing::Test {
protected:
    test::Stage stage;
    SceneObject& owner = stage.Create("Owner");
    Recorder recorder;
};

TEST_F(TweenTest, LinearTweenPassesHalfwayAndEndsOnTheExactEndValueThenCompletesOnce) {
    // At 60 frames a second 0.5 s is 30 frames, so after 15 of them the value is half of -2500.
    const TweenHandle handle = Tweens::Start(recorder.Request(owner, {-2500, 0, 0}, {0, 0, 0}, 0.5f));
    EXPECT_TRUE(handle.IsRunning());
    stage.Frames(15);
    ASSERT_EQ(recorder.values.size(), 15u);
    EXPECT_NEAR(recorder.values.back().x, -1250.0f, 0.01f);
    EXPECT_TRUE(recorder.completions.empty());

    stage.Frames(15);
    ASSERT_EQ(recorder.values.size(), 30u);
    // The last value is compared exactly, and the single completion has to come after it, with 30
    // values already seen.
    EXPECT_EQ(recorder.values.back(), Vec3(0, 0, 0));
    EXPECT_EQ(recorder.completions, std::vector<size_t>{30});
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(Tweens::RunningCount(), 0);

    // Frames after the end must bring neither another value nor a second completion.
    stage.Frames(10);
    EXPECT_EQ(recorder.values.size(), 30u);
    EXPECT_EQ(recorder.completions.size(), 1u);
}

TEST_F(TweenTest, TheEaseGivenShapesTheValueAndEaseOutExpoIsTheDefault) {
    struct Case {
        std::optional<EaseType> ease;
        float atHalfTime;
    };
    const Case cases[] = {
        {std::nullopt, 1.0f - std::exp2(-5.0f)},
        {EaseType::easeInQuad, 0.25f},
        {EaseType::linear, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ease ? engine::EnumName(*c.ease) : "default");
        Recorder record;
        VectorTween request = record.Request(owner, {0, 0, 0}, {0, 10, 0}, 0.5f);
        // Request() has already filled in linear, so assigning an empty optional is what makes the
        // service fall back on its default.
        request.ease = c.ease;
        Tweens::Start(request);
        stage.Frames(15);
        EXPECT_NEAR(record.values.back().y, 10.0f * c.atHalfTime, 1e-3f);
        // The tween is only half done and its callbacks point into `record`, which ends with this
        // pass of the loop.
        Tweens::DestroyAll();
    }
}

TEST_F(TweenTest, ColourTweenEasesAllFourChannels) {
    std::vector<Color> values;
    ColorTween request;
    request.owner = &owner;
    request.from = {1, 0, 0, 1};
    request.to = {0, 0, 1, 0};
    request.duration = 0.5f;
    request.ease = EaseType::linear;
    request.onUpdate = [&](const Color& value) { values.push_back(value); };
    Tweens::Start(request);
    stage.Frames(15);
    const Color half = values.back();
    // Red and alpha fall from 1 while blue rises from 0, so all three meet at 0.5. Green is 0 at
    // both ends.
    EXPECT_NEAR(half.r, 0.5f, 1e-4f);
    EXPECT_NEAR(half.b, 0.5f, 1e-4f);
    EXPECT_NEAR(half.a, 0.5f, 1e-4f);
    stage.Frames(15);
    EXPECT_EQ(values.back(), request.to);
}

TEST_F(TweenTest, TimeScaleZeroFreezesTheTween) {
    Tweens::Start(recorder.Request(owner, {0, 0, 0}, {1, 0, 0}, 1.0f));
    stage.Frames(30);
    const Vec3 frozen = recorder.values.back();
    engine::Time::SetTimeScale(0.0f);
    // Two seconds of frames, twice the tween's whole length, so any time counted while frozen
    // would finish it.
    stage.Frames(120);
    EXPECT_EQ(recorder.values.back(), frozen);
    EXPECT_TRUE(recorder.completions.empty());
    engine::Time::SetTimeScale(1.0f);
    // The 30 frames before the freeze and these 30 make up exactly the one second the tween needs.
    stage.Frames(30);
    EXPECT_EQ(recorder.values.back(), Vec3(1, 0, 0));
    EXPECT_EQ(recorder.completions.size(), 1u);
}

// Such durations must not be divided by. The first of the three frames delivers the end value and
// the completion, and the other two must add nothing.
TEST_F(TweenTest, ZeroOrNegativeDurationEndsAtTheNextUpdate) {
    for (float duration : {0.0f, -1.0f, std::nanf("")}) {
        SCOPED_TRACE(duration);
        Recorder record;
        Tweens::Start(record.Request(owner, {0, 0, 0}, {3, 2, 1}, duration));
        stage.Frames(3);
        EXPECT_EQ(record.values, std::vector<Vec3>{Vec3(3, 2, 1)});
        EXPECT_EQ(record.completions, std::vector<size_t>{1});
    }
}

// The tween would last 60 frames and the test runs 100, so one that survived would deliver more
// values and complete.
TEST_F(TweenTest, DestroyingTheHandleStopsTheTweenWhereItIs) {
    for (bool fromItsOwnCallback : {false, true}) {
        SCOPED_TRACE(fromItsOwnCallback ? "from its own update" : "between frames");
        Recorder record;
        TweenHandle handle;
        VectorTween request = record.Request(owner, {0, 0, 0}, {1, 0, 0}, 1.0f);
        if (fromItsOwnCallback)
            request.onUpdate = [&](const Vec3& value) {
                record.values.push_back(value);
                // `handle` is captured by reference and assigned after Start returns. That works
                // because the first value comes only with the next frame, when the handle is
                // already valid.
                if (record.values.size() == 10) handle.Destroy();
            };
        handle = Tweens::Start(request);
        stage.Frames(10);
        if (!fromItsOwnCallback) handle.Destroy();
        EXPECT_FALSE(handle.IsRunning());
        stage.Frames(90);
        EXPECT_EQ(record.values.size(), 10u);
        // Stopping through the handle is not an ending: no jump to the end value and no
        // completion.
        EXPECT_TRUE(record.completions.empty());
        EXPECT_EQ(Tweens::RunningCount(), 0);
    }
}

TEST_F(TweenTest, DestroyedOwnerEndsTheTweenWithoutCallbacks) {
    // The child is destroyed together with its parent, so its tween has to end although Destroy
    // was never called on the child itself.
    SceneObject& child = stage.Create("Child", &owner);
    const TweenHandle own = Tweens::Start(recorder.Request(owner, {0, 0, 0}, {1, 0, 0}, 0.5f));
    Recorder childRecord;
    const TweenHandle childs = Tweens::Start(childRecord.Request(child, {0, 0, 0}, {1, 0, 0}, 0.5f));
    stage.Frames(5);
    engine::Destroy(owner);
    // Checked before any frame runs: the tweens count as ended as soon as Destroy returns.
    EXPECT_FALSE(own.IsRunning());
    EXPECT_FALSE(childs.IsRunning());
    // Longer than the 30 frames of either tween, so a surviving one would have shown itself by its
    // values and its completion.
    stage.Frames(60);
    EXPECT_EQ(recorder.values.size(), 5u);
    EXPECT_EQ(childRecord.values.size(), 5u);
    EXPECT_TRUE(recorder.completions.empty());
    EXPECT_TRUE(childRecord.completions.empty());
    EXPECT_EQ(Tweens::RunningCount(), 0);
}

TEST_F(TweenTest, InactiveOwnerPausesTheTween) {
    Tweens::Start(recorder.Request(owner, {0, 0, 0}, {1, 0, 0}, 0.5f));
    stage.Frames(10);
    owner.SetActive(false);
    stage.Frames(60);
    EXPECT_EQ(recorder.values.size(), 10u);
    // A paused tween still counts as running.
    EXPECT_EQ(Tweens::RunningCount(), 1);
    owner.SetActive(true);
    // 10 frames before the pause and 20 after give the full 30; the 60 inactive ones count for
    // nothing.
    stage.Frames(20);
    EXPECT_EQ(recorder.values.back(), Vec3(1, 0, 0));
    EXPECT_EQ(recorder.completions, std::vector<size_t>{30});
}

TEST_F(TweenTest, GoneCompletionTargetSkipsOnlyTheCompletion) {
    SceneObject& listener = stage.Create("Listener");
    VectorTween request = recorder.Request(owner, {0, 0, 0}, {1, 0, 0}, 0.5f);
    // Separate from the owner: the owner's end stops the whole tween, while the loss of this
    // object only drops the completion call.
    request.completionTarget = &listener;
    Tweens::Start(request);
    stage.Frames(5);
    engine::Destroy(listener);
    stage.Frames(30);
    EXPECT_EQ(recorder.values.back(), Vec3(1, 0, 0));
    EXPECT_TRUE(recorder.completions.empty());
}

TEST_F(TweenTest, LoopAndPingPongCompleteEveryPassOnThatPassesEnd) {
    struct Case {
        LoopType loop;
        float earlyInSecondPass;  // x 0.1 s into the second pass
        std::vector<float> passEnds;
    };
    const Case cases[] = {
        {LoopType::loop, 2.0f, {10, 10, 10}},
        {LoopType::pingPong, 8.0f, {10, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::EnumName(c.loop));
        Recorder record;
        VectorTween request = record.Request(owner, {0, 0, 0}, {10, 0, 0}, 0.5f);
        request.loop = c.loop;
        const TweenHandle handle = Tweens::Start(request);
        // One pass is 30 frames, so 36 frames are 0.1 s into the second pass. The 54 that follow
        // make 90, the exact end of the third.
        stage.Frames(36);
        EXPECT_NEAR(record.values.back().x, c.earlyInSecondPass, 1e-3f);
        stage.Frames(54);
        ASSERT_EQ(record.completions, (std::vector<size_t>{30, 60, 90}));
        std::vector<float> passEnds;
        // A completion's entry is the number of values seen, so the value just before it, at index
        // `seen - 1`, is the one its pass ended on.
        for (size_t seen : record.completions) passEnds.push_back(record.values[seen - 1].x);
        EXPECT_EQ(passEnds, c.passEnds);
        EXPECT_TRUE(handle.IsRunning());
        // A looping tween doesn't end by itself, and this one would go on writing to `record`
        // after it is gone.
        Tweens::DestroyAll();
    }
}

TEST_F(TweenTest, CompletionCallbackStartsTheNextTweenWhichAdvancesFromTheNextFrame) {
    Recorder second;
    TweenHandle first;
    // Both start with values the expectations reject, so a completion that is never called fails
    // the test as well.
    int runningInCompletion = -1;
    bool firstRunningInCompletion = true;
    VectorTween request = recorder.Request(owner, {0, 0, 0}, {1, 0, 0}, 0.25f);
    request.onComplete = [&] {
        // The finished tween must already be out of the way when its completion runs: its handle
        // reads as ended and the count of 1 is the new tween alone.
        firstRunningInCompletion = first.IsRunning();
        Tweens::Start(second.Request(owner, {1, 0, 0}, {0, 0, 0}, 0.25f));
        runningInCompletion = Tweens::RunningCount();
    };
    first = Tweens::Start(request);
    stage.Frames(15);
    EXPECT_FALSE(firstRunningInCompletion);
    EXPECT_EQ(runningInCompletion, 1);
    // The new tween was started during the 15th frame and must not use up any of that frame's
    // time; its 15 values all come from the next 15 frames.
    EXPECT_TRUE(second.values.empty());
    stage.Frames(15);
    ASSERT_EQ(second.values.size(), 15u);
    EXPECT_EQ(second.values.back(), Vec3(0, 0, 0));
    EXPECT_EQ(second.completions, std::vector<size_t>{15});
}

// Starts a tween from its first per-frame step.
class Starter : public engine::Behaviour {
public:
    std::function<void()> onFirstFrame;

protected:
    void OnFrame() override {
        // The exchange empties the member before the call, so the function runs in one frame only,
        // and it stays alive as a temporary while it runs.
        if (onFirstFrame) std::exchange(onFirstFrame, nullptr)();
    }
};

TEST_F(TweenTest, TweenStartedInsideAFrameFirstAdvancesInTheNextOne) {
    owner.AddComponent<Starter>().onFirstFrame = [&] {
        Tweens::Start(recorder.Request(owner, {0, 0, 0}, {1, 0, 0}, 0.5f));
    };
    // The tween starts within this frame but gets no value from it. The next 15 frames then bring
    // it to exactly half of its 30.
    stage.Frames(1);
    EXPECT_TRUE(recorder.values.empty());
    stage.Frames(15);
    EXPECT_NEAR(recorder.values.back().x, 0.5f, 1e-4f);
}

TEST_F(TweenTest, RequestWithoutOwnerIsRefused) {
    VectorTween request = recorder.Request(owner, {0, 0, 0}, {1, 0, 0}, 0.5f);
    // Start reports the refusal through a handle that isn't running and a log line, so a caller
    // may keep and query the handle as usual.
    request.owner = nullptr;
    const TweenHandle handle = Tweens::Start(request);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(Tweens::RunningCount(), 0);
    EXPECT_TRUE(stage.Log().Contains("Tween refused"));
    stage.Frames(5);
    EXPECT_TRUE(recorder.values.empty());
}

TEST(TweenEngineTest, TweensOfAnEngineThatEndedAreDroppedAndTheNextEngineIsHooked) {
    // An optional lets one test end an engine and begin another, which the fixture's single stage
    // cannot do.
    std::optional<test::Stage> stage;
    stage.emplace();
    Recorder old;
    Tweens::Start(old.Request(stage->Create("Old"), {0, 0, 0}, {1, 0, 0}, 1.0f));
    stage->Frames(3);
    // The next stage's engine may well sit at the address of the one before.
    stage.reset();
    stage.emplace();
    EXPECT_EQ(Tweens::RunningCount(), 0);
    Recorder next;
    Tweens::Start(next.Request(stage->Create("New"), {0, 0, 0}, {1, 0, 0}, 0.5f));
    stage->Frames(30);
    // The old tween keeps its 3 values from the first engine, while the new one gets all 30
    // frames, showing that the service is driven by the second engine too.
    EXPECT_EQ(old.values.size(), 3u);
    EXPECT_EQ(next.values.size(), 30u);
    EXPECT_EQ(next.completions.size(), 1u);
}

TEST_F(TweenTest, UpdatePassesInTheSteadyStateDoNotAllocate) {
    // Fixed rings: the callbacks write at the counter modulo 64, so recording the values never
    // allocates and cannot spoil the count.
    std::vector<Vec3> vectors(64);
    std::vector<Color> colors(64);
    size_t vectorCount = 0, colorCount = 0, completions = 0;
    for (int i = 0; i < 20; ++i) {
        VectorTween request;
        request.owner = &owner;
        request.to = Vec3(static_cast<float>(i));
        // Durations run from 0.1 s to 1.05 s, so passes end at different times within the measured
        // updates. Every tween loops and therefore none leaves the list.
        request.duration = 0.1f + 0.05f * static_cast<float>(i);
        request.loop = i % 2 ? LoopType::pingPong : LoopType::loop;
        request.ease = static_cast<EaseType>(i);
        // Captures too big to sit inside the std::function, as a game callback's often are.
        request.onUpdate = [&vectors, &vectorCount, scale = Vec3(1.0f)](const Vec3& value) {
            vectors[vectorCount++ % vectors.size()] = value * scale;
        };
        request.onComplete = [&] { ++completions; };
        Tweens::Start(request);
        ColorTween colour;
        colour.owner = &owner;
        colour.to = Color(1.0f);
        colour.duration = 0.3f;
        colour.loop = LoopType::loop;
        colour.onUpdate = [&](const Color& value) { colors[colorCount++ % colors.size()] = value; };
        Tweens::Start(colour);
    }
    // Lasts 100 s, far beyond the 130 updates of about 2.2 s, so it too runs throughout.
    Tweens::ShakeRotation(owner, {5, 5, 0}, 100.0f);
    // Lets the service grow whatever storage it needs before counting begins. Update is called
    // directly, which keeps the rest of an engine frame out of the count.
    for (int i = 0; i < 10; ++i) Tweens::Update(1.0f / 60.0f);
    const long before = g_allocations.load();
    for (int i = 0; i < 120; ++i) Tweens::Update(1.0f / 60.0f);
    EXPECT_EQ(g_allocations.load() - before, 0);
    // Shows that passes did end and callbacks ran, so the zero above was not measured on idle
    // tweens.
    EXPECT_GT(completions, 20u);
    // 20 vector tweens, 20 colour tweens and the shake.
    EXPECT_EQ(Tweens::RunningCount(), 41);
}

// ---------------------------------------------------------------- rotation shake

// The offset of `rotation` from `origin` as Euler degrees in (-180, 180].
Vec3 OffsetDegrees(const engine::Quat& origin, const engine::Quat& rotation) {
    // Taking the origin's inverse first leaves only the turn added on top of it, so an unshaken
    // transform gives zero on each axis.
    Vec3 degrees = engine::ToEuler(engine::Inverse(origin) * rotation);
    // An angle of 350 becomes -10, so that small turns either way compare by their size.
    for (int axis = 0; axis < 3; ++axis)
        if (degrees[axis] > 180.0f) degrees[axis] -= 360.0f;
    return degrees;
}

TEST_F(TweenTest, ShakeStaysWithinTheShrinkingAmountAndRestoresTheExactRotation) {
    engine::Transform& transform = owner.GetTransform();
    transform.SetLocalEulerAngles({10, 20, 30});
    const engine::Quat origin = transform.LocalRotation();
    const Vec3 amount{4, 6, 0};
    const TweenHandle handle = Tweens::ShakeRotation(owner, amount, 0.5f);
    float largest = 0.0f;
    for (int frame = 1; frame < 30; ++frame) {
        stage.Frames(1);
        const Vec3 offset = OffsetDegrees(origin, transform.LocalRotation());
        // The permitted swing shrinks in a straight line: at frame 15 half is left, so x may be
        // off by 2 degrees and y by 3. The added 0.01 covers rounding, and is all that z, with an
        // amount of 0, may show.
        const float remaining = 1.0f - static_cast<float>(frame) / 30.0f;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_LE(std::fabs(offset[axis]), amount[axis] * remaining + 1e-2f) << "frame " << frame << " axis " << axis;
        largest = std::max({largest, std::fabs(offset.x), std::fabs(offset.y)});
    }
    // The upper limits alone would also pass for a shake that never moved.
    EXPECT_GT(largest, 1.0f);
    EXPECT_TRUE(handle.IsRunning());
    // The 30th frame ends the shake and must put back the stored rotation itself, as exact
    // equality would not survive a computed one.
    stage.Frames(1);
    EXPECT_EQ(transform.LocalRotation(), origin);
    EXPECT_FALSE(handle.IsRunning());
    stage.Frames(5);
    EXPECT_EQ(transform.LocalRotation(), origin);
}

TEST_F(TweenTest, ReplacedOrDestroyedShakeRestoresTheRotationItBeganWith) {
    engine::Transform& transform = owner.GetTransform();
    transform.SetLocalEulerAngles({0, 45, 0});
    const engine::Quat origin = transform.LocalRotation();
    {
        SCOPED_TRACE("replaced by a new shake");
        Tweens::ShakeRotation(owner, {20, 20, 20}, 1.0f);
        stage.Frames(10);
        ASSERT_NE(transform.LocalRotation(), origin);
        // Starting a second shake first puts back the rotation the earlier one began with.
        // Otherwise the new shake would take a shaken pose for its origin and leave the object
        // crooked at the end.
        Tweens::ShakeRotation(owner, {1, 1, 0}, 0.25f);
        EXPECT_EQ(transform.LocalRotation(), origin);
        // The new shake takes the old one's place, so an owner has one at a time.
        EXPECT_EQ(Tweens::RunningCount(), 1);
        stage.Frames(15);
        EXPECT_EQ(transform.LocalRotation(), origin);
        EXPECT_EQ(Tweens::RunningCount(), 0);
    }
    {
        SCOPED_TRACE("handle destroyed");
        TweenHandle handle = Tweens::ShakeRotation(owner, {20, 20, 20}, 1.0f);
        stage.Frames(10);
        // Unlike a value tween, which stops where it is, a destroyed shake restores the rotation
        // at once, without waiting for a frame.
        handle.Destroy();
        EXPECT_EQ(transform.LocalRotation(), origin);
        stage.Frames(5);
        EXPECT_EQ(transform.LocalRotation(), origin);
    }
}

// One list shared by the click handler and the tween callback, so the order of its entries is the
// order of the calls. It outlives a test, which must clear it before use.
std::vector<std::string>& ServiceOrder() {
    static std::vector<std::string> order;
    return order;
}

class ClickNote : public engine::Behaviour {
public:
    void Clicked() { ServiceOrder().push_back("click"); }
};

// The button below names its handler by text, \"ClickNote\" and \"Clicked\", and this registration
// is what ties those names to the method.
ENGINE_REGISTER(ClickNote, engine::Behaviour) { r.Operation("Clicked", &ClickNote::Clicked); }

// Guards against a frame order set by which service was used first.
TEST(TweenServiceOrderTest, TweensMoveAfterTheUiInputEvenWhenStartedFirst) {
    test::Stage stage;
    ServiceOrder().clear();
    SceneObject& mover = stage.Create("Mover");
    tween::VectorTween request;
    request.owner = &mover;
    request.to = Vec3(1.0f);
    request.onUpdate = [](const Vec3&) { ServiceOrder().push_back("tween"); };
    // The tween service is used and run for a frame before any canvas exists, the situation in
    // which an order of first use would put tweens ahead of the input.
    Tweens::Start(request);
    stage.Frames(1);

    SceneObject& canvas = stage.Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    SceneObject& button = stage.Create("Button", &canvas);
    auto& rect = button.AddComponent<engine::RectTransform>();
    // Both anchors at the middle centre the 200 by 100 button on its canvas, where the pointer is
    // then placed.
    rect.anchorMin = rect.anchorMax = engine::Vec2{0.5f};
    rect.sizeDelta = {200, 100};
    button.AddComponent<engine::Image>();
    button.AddComponent<ClickNote>();
    button.AddComponent<engine::Button>().onClick.push_back({button, "ClickNote", "Clicked", {}});
    engine::Input::MouseMoveEvent({640, 360});
    engine::Input::MouseButtonEvent(engine::MouseButton::Left, true);
    stage.Frames(1);
    // The press was handled in the frame before; the click comes with this release. Clearing the
    // list in between drops the tween's earlier entries, so only the release frame is compared.
    engine::Input::MouseButtonEvent(engine::MouseButton::Left, false);
    ServiceOrder().clear();
    stage.Frames(1);
    EXPECT_EQ(ServiceOrder(), (std::vector<std::string>{"click", "tween"}));
}

}  // namespace
