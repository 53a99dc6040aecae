// The frame counter overlay.

#include "engine/ui/frame_counter.h"

#include <gtest/gtest.h>

#include "stage.h"

namespace {

TEST(FrameCounterTest, ReadsFramesASecondOnUnscaledTimeOnlyWhileShownAndOutlivesSceneLoads) {
    test::Stage stage;
    engine::FrameCounter& counter = engine::FrameCounter::Create(false);
    // The handle is tested after the scene load, where a plain reference to a destroyed counter
    // could not be.
    const engine::Ref<engine::FrameCounter> kept(counter);
    stage.Frames(60);
    EXPECT_EQ(counter.Reading(), "") << "a hidden counter does not measure";

    counter.SetShown(true);
    engine::Time::SetTimeScale(0.0f);  // a paused game still shows its frame rate
    stage.Frames(31);
    EXPECT_EQ(counter.Reading(), "60 fps");
    engine::Time::SetTimeScale(1.0f);

    stage.SetFrameTime(1.0 / 25.0);
    counter.SetShown(true);  // starts a fresh reading
    // Thirteen frames of 0.04 s make 0.52 s, about the span of the 31 frames above at 60 a second
    // (0.517 s), so both readings rest on just over half a second.
    stage.Frames(13);
    EXPECT_EQ(counter.Reading(), "25 fps");

    stage.Load("Empty");
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->Shown());
    kept->SetShown(false);
    EXPECT_FALSE(kept->Shown());
}

}  // namespace
