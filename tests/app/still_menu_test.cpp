// How many frames a menu needs drawn: a still menu none after it settles; a change
// (the pointer over a button, a screen sliding in) only while it lasts.

#include <gtest/gtest.h>

#include "app/boot.h"
#include "engine/render/frame_picture.h"
#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"
#include "stage.h"

namespace {

class StillMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A player who prefers no ads: the house ad the scene list asks for on arrival
        // animates, and this is about the menu's own drawing.
        engine::Preferences::SetInt("NO_ADS", 1);
        ASSERT_TRUE(app::Boot(stage.GetEngine(), "", stage.FrameTime()).Ok());
        stage.GetEngine().AddRenderHandler([this] { gate.ShouldDraw(picture.Gather(1280, 720)); });
        stage.Frames(60);
    }
    /// Frames drawn out of the next `count`.
    long DrawnIn(int count) {
        const long before = gate.DrawnFrames();
        stage.Frames(count);
        return gate.DrawnFrames() - before;
    }
    static engine::Vec2 CentreOf(const char* name) {
        const auto corners = engine::SceneObject::Find(name)->GetComponent<engine::RectTransform>()->ScreenCorners();
        return (corners[0] + corners[2]) * 0.5f;
    }

    test::Stage stage{test::AssetsAt(FPS_ASSET_DIR)};
    engine::FramePicture picture;
    engine::RedrawGate gate;
};

// Regression: the menu was redrawn at the full frame rate while nothing moved.
TEST_F(StillMenuTest, AStillMenuIsNotDrawnAgain) {
    EXPECT_EQ(DrawnIn(600), 0);
    EXPECT_EQ(gate.SkippedFrames() + gate.DrawnFrames(), 660);
}

TEST_F(StillMenuTest, AChangeIsDrawnWhileItLastsAndThenTheMenuIsStillAgain) {
    struct Case {
        const char* what;
        std::function<void()> change;
        long atLeast, atMost;  // frames drawn in the second after the change
    };
    const Case cases[] = {
        {"the pointer comes over a button", [] { engine::Input::MouseMoveEvent(CentreOf("PlayButton")); }, 1, 10},
        {"the pointer leaves it", [] { engine::Input::MouseMoveEvent({2.0f, 2.0f}); }, 1, 10},
        {"a screen slides in", [] { game::GameManager::UI->Show(game::SCREEN_NAME::SCENE_SELECTION); }, 10, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const long drawn = DrawnIn(60);
        EXPECT_GE(drawn, c.atLeast);
        EXPECT_LE(drawn, c.atMost);
        EXPECT_EQ(DrawnIn(300), 0) << "the menu did not come to rest";
    }
}

TEST(RedrawGateTest, AFrameIsDrawnWhenItsPictureDiffersOrARedrawWasAskedFor) {
    engine::RedrawGate gate;
    EXPECT_TRUE(gate.ShouldDraw(7));  // the first frame
    EXPECT_FALSE(gate.ShouldDraw(7));
    EXPECT_TRUE(gate.ShouldDraw(8));
    gate.Invalidate();
    EXPECT_TRUE(gate.ShouldDraw(8));
    EXPECT_FALSE(gate.ShouldDraw(8));
    EXPECT_EQ(gate.DrawnFrames(), 3);
    EXPECT_EQ(gate.SkippedFrames(), 2);
}

}  // namespace
