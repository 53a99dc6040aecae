// Pictures of the two game worlds as a player sees them, from the start and from two
// other points of each, drawn at 1280x720 on software Mesa (skipped, loudly, where no GL
// context can be made) and saved as worlds/<scene>-<view>.png. Each is checked where a
// broken world shows: a sky that is black or missing, ground that is black, white (a
// texture that did not load) or one flat colour (no texture at all).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/physics/physics.h"
#include "kit/player_rig.h"
#include "offscreen_gl.h"
#include "platform/shooter_kit.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Stats {
    double r = 0, g = 0, b = 0;  // mean, 0 to 255
    double spread = 0;           // standard deviation of brightness
};

struct View {
    const char* name;
    engine::Vec3 feet;  // (0, 0, 0): where the level put the player
    float yaw, pitch;
};

struct World {
    const char* scene;
    bool blueSky;  // by day; the dusk sky is warm
    View views[3];
};

class WorldImageTest : public ::testing::TestWithParam<World> {
protected:
    static void SetUpTestSuite() { test::OffscreenGl::Open(kWidth, kHeight); }
    static void TearDownTestSuite() { test::OffscreenGl::Close(); }
    void SetUp() override {
        if (!test::OffscreenGl::Renderer())
            GTEST_SKIP() << "\n*** NO OPENGL ES CONTEXT: the world pictures were not made ("
                         << test::OffscreenGl::WhyNot() << ") ***\n";
    }

    void Picture(const std::string& name) {
        stage.Frames(1);
        ASSERT_TRUE(test::OffscreenGl::Snapshot("worlds/" + name + ".png", m_pixels));
    }
    /// Colour statistics of the rows [top, bottom) counted from the top of the picture,
    /// between the columns [left, right).
    Stats Block(int top, int bottom, int left = 0, int right = kWidth) const {
        Stats s;
        double sum = 0, squares = 0;
        const double n = static_cast<double>(bottom - top) * (right - left);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4u;
                const double r = m_pixels[i], g = m_pixels[i + 1], b = m_pixels[i + 2];
                s.r += r / n;
                s.g += g / n;
                s.b += b / n;
                const double light = (r + g + b) / 3.0;
                sum += light;
                squares += light * light;
            }
        s.spread = std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
        return s;
    }

    test::Stage stage{test::KitStage()};
    std::vector<uint8_t> m_pixels;
};

TEST_P(WorldImageTest, SkyAndTexturedGroundFromThreePoints) {
    const World& world = GetParam();
    stage.Load(world.scene);
    stage.Frames(2);
    kit::PlayerCharacter* player = kit::PlayerCharacter::Instance();
    kit::PlayerCamera* camera = kit::PlayerCamera::Instance();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(camera, nullptr);
    for (const View& view : world.views) {
        SCOPED_TRACE(view.name);
        if (view.feet != engine::Vec3(0.0f)) player->Owner().GetTransform().SetPosition(view.feet);
        camera->SetLook(view.yaw, view.pitch);
        engine::Physics::SyncTransforms();
        stage.Frames(20);
        Picture(std::string(world.scene) + "-" + view.name);
        // The sky above the HUD's bars; the ground left of the gun and its readouts.
        const Stats sky = Block(0, kHeight / 30, 320, 1150), ground = Block(kHeight * 3 / 5, kHeight * 9 / 10, 160, 820);
        EXPECT_GT(sky.r + sky.g + sky.b, 200.0) << "the sky is dark";
        if (world.blueSky)
            EXPECT_GT(sky.b, sky.r + 20.0) << "the day sky is not blue";
        else
            EXPECT_GT(sky.r + sky.b, 2.0 * sky.g) << "the dusk sky is not warm and violet";
        EXPECT_GT(ground.r + ground.g + ground.b, 90.0) << "the ground is black";
        EXPECT_LT(ground.r + ground.g + ground.b, 600.0) << "the ground is white: a texture did not load";
        EXPECT_GT(ground.spread, 3.0) << "the ground is one flat colour: no texture";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Worlds, WorldImageTest,
    ::testing::Values(World{"GameScene-1", true,
                            {{"start", {0, 0, 0}, 0, 8}, {"houses", {0, 0.1f, -28}, 0, 6}, {"hills", {24, 0.1f, 4}, 90, 4}}},
                      World{"GameScene-2", false,
                            {{"start", {0, 0, 0}, 0, 8}, {"warehouse", {-22, 0.1f, -4}, 0, 6}, {"containers", {4, 0.1f, 10}, 60, 6}}}),
    [](const ::testing::TestParamInfo<World>& param) { return std::string("Scene") + std::string(param.param.scene).substr(10); });

}  // namespace
