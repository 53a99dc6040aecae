// Small effects: flip-book animation in an image widget, objects turned towards a
// target, and a wavering light.

#include <gtest/gtest.h>

#include "game/visual/bill_board.h"
#include "game/visual/light_flicker.h"
#include "game/visual/sprite_animation.h"
#include "stage.h"

namespace game {
namespace {

using Loop = SpriteAnimation::LoopType;

// Runs the three small effects on a stage that gtest builds afresh with the fixture for each test.
// Animate puts a flip-book on an image inside a canvas, and ShownOver steps the stage and records
// which pictures appear. The tests of turning objects and lights use the stage directly.
class VisualEffectsTest : public ::testing::Test {
protected:
    // The returned component belongs to Icon, so the reference is good only until Canvas is
    // destroyed or the component removes itself. Callers reach the picture through ThisImage,
    // which is filled by the time this returns.
    SpriteAnimation& Animate(std::vector<std::string> sprites, float frameDuration, Loop loop) {
        engine::SceneObject& canvas = stage.Create("Canvas");
        canvas.AddComponent<engine::Canvas>();
        engine::SceneObject& icon = stage.Create("Icon", &canvas);
        icon.AddComponent<engine::RectTransform>();
        // This name is in none of the sprite lists, so the first picture the animation writes,
        // even frame 0, counts as a change in ShownOver, and a picture left alone can be
        // recognised.
        icon.AddComponent<engine::Image>().sprite = "own";
        icon.SetActive(false);  // configured as scene data would be, before it is enabled
        auto& animation = icon.AddComponent<SpriteAnimation>();
        animation.sprites = std::move(sprites);
        animation.frameDuration = frameDuration;
        animation.loopType = loop;
        icon.SetActive(true);
        return animation;
    }
    /// The pictures shown, in order, one entry per change, over `seconds`.
    std::vector<std::string> ShownOver(engine::Image& image, double seconds) {
        std::vector<std::string> shown;
        // Starting from the current picture means that what is already on show at the call is not
        // recorded. A list of one sprite shown again and again would likewise give one entry at
        // most.
        std::string last = image.sprite;
        const double end = engine::Time::GameTime() + seconds;
        // Game time is a sum of small steps, so it can fall a hair short of the end. The tolerance
        // keeps that rounding from adding one more frame, which could let in a picture change that
        // belongs to the next window.
        while (engine::Time::GameTime() < end - 1e-6) {
            stage.Frames(1);
            if (image.sprite != last) shown.push_back(last = image.sprite);
        }
        return shown;
    }

    // Steps of 0.01 s are fine against picture times of 0.1 and 0.2 s: ten or twenty steps fall to
    // a picture, so a window ending half a picture time after a change gives a clear count.
    test::Stage stage{[] {
        test::StageOptions options;
        options.frameTime = 0.01;
        return options;
    }()};
};

TEST_F(VisualEffectsTest, FlipBooksShowTheirFramesInOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> sprites;
        float frameDuration;
        Loop loop;
        double seconds;
        std::vector<std::string> shown;
    };
    // The windows end between two changes. With 0.1 s per picture, 0.55 s holds the changes at 0.1
    // to 0.5, five in all, the fifth being frame 0 again. With 0.2 s, 1.65 s holds eight, the last
    // at 1.6. The ping-pong's first change is to frame 1, not 0. The 1.0 s of the last case leaves
    // about 0.7 s in which nothing more may change.
    const Case cases[] = {
        {"a loop starts again at frame 0", {"0", "1", "2", "3"}, 0.1f, Loop::loop, 0.55, {"0", "1", "2", "3", "0"}},
        {"a ping-pong turns without doubling a frame", {"0", "1", "2"}, 0.2f, Loop::pingPong, 1.65,
         {"1", "2", "1", "0", "1", "2", "1", "0"}},
        {"once ends on the last frame", {"0", "1", "2"}, 0.1f, Loop::none, 1.0, {"0", "1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteAnimation& animation = Animate(c.sprites, c.frameDuration, c.loop);
        engine::Image& image = *animation.ThisImage.Get();
        // Nine tenths of a picture time, 0.09 s for 0.1 s, ends just before the first change is
        // due, so a picture set at the moment of enabling would show up here.
        EXPECT_EQ(ShownOver(image, c.frameDuration * 0.9), std::vector<std::string>{}) << "each frame waits first";
        // The first window is taken off so that both together last c.seconds from the enabling:
        // 0.09 + 0.46 = 0.55 s for the loop.
        std::vector<std::string> shown = ShownOver(image, c.seconds - c.frameDuration * 0.9);
        EXPECT_EQ(shown, c.shown);
        // Animate reuses the same object names, so the old canvas has to go, with the icon below
        // it, before the next case. The frame that follows lets the removal take effect.
        engine::Destroy(*engine::SceneObject::Find("Canvas"));
        stage.Frames(1);
    }
}

TEST_F(VisualEffectsTest, AFlipBookThatRemovesItselfStopsOnItsLastPicture) {
    SpriteAnimation& animation = Animate({"0", "1", "2"}, 0.1f, Loop::loop);
    engine::Image& image = *animation.ThisImage.Get();
    // By 0.25 s the changes at 0.1 and 0.2 have shown "0" and "1", so the book is stopped in the
    // middle of its list.
    stage.RunFor(0.25);
    // Enabled again, now with its removal asked for: it starts afresh and is removed 5 s on.
    image.Owner().SetActive(false);
    animation.automaticDestroy = true;
    image.Owner().SetActive(true);
    // The next change after enabling comes at 0.1 s and shows "0". Had the book gone on from where
    // it was, it would have been "2".
    EXPECT_EQ(ShownOver(image, 0.15), std::vector<std::string>{"0"});
    stage.RunFor(4.8);
    // 0.15 + 4.8 s have passed, so this window runs from 4.95 to 5.25 s after the second enabling.
    // It spans the removal, and the book must still be turning at its start.
    EXPECT_FALSE(ShownOver(image, 0.3).empty());
    stage.RunFor(0.1);
    EXPECT_EQ(image.Owner().GetComponent<SpriteAnimation>(), nullptr);
    // A copy is needed, since the comparison below would otherwise hold the sprite against itself.
    const std::string last = image.sprite;
    EXPECT_TRUE(ShownOver(image, 1.0).empty());
    EXPECT_EQ(image.sprite, last);
}

// Regression: a loop without frames, or a ping-pong of one, restarted itself forever
// within one frame.
TEST_F(VisualEffectsTest, AFlipBookWithTooFewFramesToRepeatIsReportedAndStops) {
    struct Case {
        Loop loop;
        std::vector<std::string> sprites;
        const char* line;
    };
    const Case cases[] = {
        {Loop::loop, {}, "SpriteAnimation: a loop needs at least 1 sprite(s), it has 0. Error in: Icon"},
        {Loop::pingPong, {"0"}, "SpriteAnimation: a ping-pong needs at least 2 sprite(s), it has 1. Error in: Icon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        stage.Log().Clear();
        // With a picture time of 0 no wait separates one pass from the next, which is the hardest
        // setting for a loop that has nothing to show.
        SpriteAnimation& animation = Animate(c.sprites, 0.0f, c.loop);
        stage.Frames(10);
        // Ten frames have run, so a count of 1 also shows that the report is not repeated frame
        // after frame.
        EXPECT_EQ(stage.Log().Count(c.line), 1);
        // The ping-pong does have one sprite, yet not even that one is put up: the check comes
        // before any picture is written.
        EXPECT_EQ(animation.ThisImage.Get()->sprite, "own");
        engine::Destroy(*engine::SceneObject::Find("Canvas"));
        stage.Frames(1);
    }
}

TEST_F(VisualEffectsTest, ObjectsTurnTowardsTheirTargetOnlyWhenTheyHaveOne) {
    engine::SceneObject& target = stage.Create("Target");
    target.GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
    // The start differs clearly from both outcomes. With a pitch of 10 degrees the up vector has y
    // = cos 10° = 0.985, well outside the 1e-4 allowed below, so an object that did not turn
    // cannot pass as turned.
    const engine::Quat tilted = engine::FromEuler({10.0f, 20.0f, 0.0f});
    struct Case {
        const char* what;
        bool billBoard;
        bool withTarget;
    };
    const Case cases[] = {
        {"a billboard with a target", true, true},
        {"a billboard without one", true, false},
        {"a look-at with a target set", false, true},
        {"a look-at with none", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SceneObject& turner = stage.Create("Turner");
        turner.GetTransform().SetRotation(tilted);
        if (c.billBoard) {
            auto& board = turner.AddComponent<BillBoard>();
            if (c.withTarget) board.target = target.GetTransform();
        } else {
            auto& look = turner.AddComponent<LookAtBehaviour>();
            if (c.withTarget) look.Target = target.GetTransform();
        }
        stage.Frames(2);
        const engine::Vec3 forward = turner.GetTransform().Forward();
        if (c.withTarget) {
            // The turner stands at the origin and the target at x = 10, so facing it means a
            // forward vector of (1, 0, 0). The check on up then rules out a leftover roll.
            EXPECT_NEAR(forward.x, 1.0f, 1e-4f);
            EXPECT_NEAR(turner.GetTransform().Up().y, 1.0f, 1e-4f);
        } else {
            EXPECT_LT(engine::Angle(turner.GetTransform().Rotation(), tilted), 1e-3f);
        }
        engine::Destroy(turner);
        stage.Frames(1);
    }
}

TEST_F(VisualEffectsTest, AFlickeringLightStaysWithinItsBoundsAndLightsFlickerApart) {
    std::vector<engine::Light*> lights;
    for (const char* name : {"Lamp A", "Lamp B"}) {
        engine::SceneObject& lamp = stage.Create(name);
        lights.push_back(&lamp.AddComponent<engine::Light>());
        // The light is added first because Lightflicker looks for one on its own object and
        // reports when there is none, as the end of this test shows.
        lamp.AddComponent<Lightflicker>();
    }
    // The start values lie outside the allowed range on the wrong side, so the first sample
    // replaces both.
    float lowest = 100.0f, highest = -100.0f, apart = 0.0f;
    for (int frame = 0; frame < 3000; ++frame) {
        stage.Frames(1);
        lowest = std::min(lowest, lights[0]->intensity);
        highest = std::max(highest, lights[0]->intensity);
        // The two lights are compared within the same frame. Comparing only their extremes would
        // miss a difference, since both cover the same range. 3000 steps of 0.01 s give 30 s of
        // flicker.
        apart = std::max(apart, std::abs(lights[0]->intensity - lights[1]->intensity));
    }
    EXPECT_GE(lowest, 0.5f);
    EXPECT_LE(highest, 2.5f);
    EXPECT_GT(highest - lowest, 0.3f) << "it wavers";
    EXPECT_GT(apart, 0.05f) << "two lights started together flicker differently";

    stage.Log().Clear();
    stage.Create("Dark").AddComponent<Lightflicker>();
    stage.Frames(2);
    EXPECT_EQ(stage.Log().Count("Lightflicker needs a Light on its object. Error in: Dark"), 1);
}

}  // namespace
}  // namespace game
