/*
 * Walks a player across a flat box and checks how far the view bobs when walking and when running,
 * and that the bob dies away once the keys are let go. Each measurement builds its own stage and
 * clears the static input state before and after, so the walking run leaves no held key for the
 * running one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kit/input/kit_input.h"
#include "player_rig.h"

namespace {

using engine::Input;
using engine::Key;

/// Largest vertical bob over a second of walking (running with `run`), and the offset
/// a second after stopping.
struct Bob {
    float walking = 0.0f;
    float atRest = 0.0f;
};

Bob Measure(bool run) {
    test::Stage stage(test::KitStage());
    kit::KitInput::Reset();
    test::StaticBox(stage, "Ground", {0, -0.5f, 0}, {100, 1, 100});
    test::MakePlayer(stage, {0, 0, 0});
    stage.Frames(10);
    Bob bob;
    if (run) Input::KeyEvent(Key::LeftShift, true);
    Input::KeyEvent(Key::W, true);
    for (int i = 0; i < 60; ++i) {
        stage.Frames(1);
        // Keeps the peak, since one sample could catch the swing near zero.
        bob.walking = std::max(bob.walking, std::abs(kit::HeadBob::Vertical()));
    }
    // Lets go of the held keys; otherwise the player would walk on through the settling second.
    Input::Reset();
    stage.RunFor(1.0);
    bob.atRest = std::abs(kit::HeadBob::Vertical()) + std::abs(kit::HeadBob::Horizontal());
    kit::KitInput::Reset();
    return bob;
}

TEST(HeadBob, SwingsWhileWalkingMoreWhileRunningAndSettlesAtRest) {
    const Bob walk = Measure(false);
    const Bob run = Measure(true);
    EXPECT_NEAR(walk.walking, 0.05f, 0.005f);
    EXPECT_NEAR(run.walking, 0.075f, 0.0075f);
    EXPECT_LT(walk.atRest, 0.002f);
    EXPECT_LT(run.atRest, 0.002f);
}

}  // namespace
