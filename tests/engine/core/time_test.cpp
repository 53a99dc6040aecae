// Game time, time scale, smoothed frame time, fixed steps and the clocks.

#include <gtest/gtest.h>

#include "stage.h"

using engine::Time;

namespace {

TEST(TimeTest, ScaleSlowsGameTimeButNotUnscaledTime) {
    test::Stage stage;
    stage.Frames(60);
    EXPECT_NEAR(Time::GameTime(), 1.0, 1e-9);
    Time::SetTimeScale(0.5f);
    stage.Frames(60);
    EXPECT_NEAR(Time::GameTime(), 1.5, 1e-9);
    EXPECT_NEAR(Time::UnscaledTime(), 2.0, 1e-9);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.5f / 60);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f / 60);
    EXPECT_EQ(Time::FrameCount(), 120u);
    Time::SetTimeScale(-1.0f);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
}

TEST(TimeTest, SmoothedFrameTimeFollowsAChangeGradually) {
    test::Stage stage;
    stage.Frames(10);
    EXPECT_FLOAT_EQ(Time::SmoothDeltaTime(), 1.0f / 60);
    stage.SetFrameTime(1.0 / 30);
    stage.Frames(1);
    EXPECT_GT(Time::SmoothDeltaTime(), 1.0f / 60);
    EXPECT_LT(Time::SmoothDeltaTime(), 1.0f / 30);
    stage.Frames(60);
    EXPECT_NEAR(Time::SmoothDeltaTime(), 1.0f / 30, 1e-5);
}

TEST(TimeTest, FixedStepsRunAtTheirOwnRateOfScaledTime) {
    test::Stage stage;
    int steps = 0;
    float stepTime = 0.0f;
    stage.GetEngine().AddFixedStepHandler([&](float step) {
        ++steps;
        stepTime = Time::DeltaTime();
        EXPECT_EQ(step, 0.02f);
    });
    stage.Frames(60);  // one second: 50 steps of 0.02 s
    EXPECT_EQ(steps, 50);
    EXPECT_FLOAT_EQ(stepTime, 0.02f);
    Time::SetTimeScale(0.0f);
    stage.Frames(60);
    EXPECT_EQ(steps, 50);
    // A stalled frame runs a bounded number of steps.
    Time::SetTimeScale(1.0f);
    stage.SetFrameTime(5.0);
    stage.Frames(1);
    EXPECT_EQ(steps, 58);
}

TEST(TimeTest, RealClockMeasuresFramesAndCapsLongOnes) {
    double now = 100.0;
    engine::RealClock clock(0.25, [&] { return now; });
    now += 0.016;
    EXPECT_NEAR(clock.NextFrameTime(), 0.016, 1e-12);
    now += 3.0;
    EXPECT_DOUBLE_EQ(clock.NextFrameTime(), 0.25);
    now -= 1.0;  // a clock that goes back gives an empty frame, never a negative one
    EXPECT_DOUBLE_EQ(clock.NextFrameTime(), 0.0);
    EXPECT_DOUBLE_EQ(engine::FixedClock(0.5).NextFrameTime(), 0.5);
}

}  // namespace
