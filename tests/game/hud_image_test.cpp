// The player's HUD as drawn in a game scene (SDL's offscreen driver on Mesa's software
// renderer): the crosshair at the centre and the health readout at the bottom left,
// and no crosshair when the player's settings hide it.

#include <gtest/gtest.h>

#include "game/core/game_manager.h"
#include "offscreen_gl.h"
#include "platform/shooter_kit.h"
#include "stage.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;  // half the canvas's reference size: one canvas unit is half a pixel

class HudImage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::OffscreenGl::Open(kWidth, kHeight); }
    static void TearDownTestSuite() { test::OffscreenGl::Close(); }
    void SetUp() override {
        if (!test::OffscreenGl::Renderer())
            GTEST_SKIP() << "\n*** NO OPENGL ES CONTEXT: the HUD image test did not run ("
                         << test::OffscreenGl::WhyNot() << ") ***\n";
    }

    /// Draws the game scene a few frames after it started.
    void DrawGameScene(bool showCrosshair) {
        kit::KitInput::Reset();
        stage.Load("Menu");
        kit::KitSettings::SetShowCrosshair(showCrosshair);
        game::GameManager::Instance().gameScene = 1;
        game::GameManager::Instance().gameStatus = game::GAME_STATUS::GAME_PLAY;
        stage.Load("GameScene-1");
        stage.Frames(5);
        Redraw();
    }
    void Redraw() {
        test::OffscreenGl::Renderer()->Render();
        int width = 0, height = 0;
        test::OffscreenGl::Renderer()->ReadPixels(m_pixels, width, height);
        ASSERT_EQ(width, kWidth);
        ASSERT_EQ(height, kHeight);
    }
    /// Pixels (top-left origin) in the box that are near white / clearly green.
    int Count(int x0, int y0, int x1, int y1, bool (*test)(const uint8_t*)) const {
        int found = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                found += test(&m_pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4u]) ? 1 : 0;
        return found;
    }
    /// Mean brightness (0 to 765) in the box.
    int Brightness(int x0, int y0, int x1, int y1) const {
        long sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &m_pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4u];
                sum += p[0] + p[1] + p[2];
            }
        return static_cast<int>(sum / ((x1 - x0) * (y1 - y0)));
    }
    static bool White(const uint8_t* p) { return p[0] > 225 && p[1] > 225 && p[2] > 225; }
    static bool Green(const uint8_t* p) { return p[1] > 150 && p[0] < 110 && p[2] < 130; }

    test::Stage stage{test::AssetsAt(FPS_ASSET_DIR)};
    std::vector<uint8_t> m_pixels;
};


TEST_F(HudImage, CrosshairAndHealthReadoutAreDrawn) {
    DrawGameScene(true);
    // The cross: lines 4 to 10 pixels from the centre on each side, and the point.
    EXPECT_GT(Count(kWidth / 2 - 1, kHeight / 2 - 11, kWidth / 2 + 1, kHeight / 2 - 4, White), 4) << "upper line";
    EXPECT_GT(Count(kWidth / 2 + 4, kHeight / 2 - 1, kWidth / 2 + 11, kHeight / 2 + 1, White), 4) << "right line";
    EXPECT_GT(Count(kWidth / 2 - 1, kHeight / 2 - 1, kWidth / 2 + 1, kHeight / 2 + 1, White), 0) << "point";
    // The health bar at the top left (canvas 44..296 x 44..92 from the top, so pixels
    // 22..148 x 22..46) with "100" on it.
    EXPECT_GT(Count(24, 24, 146, 44, Green), 1500);
    EXPECT_GT(Count(60, 24, 110, 44, White), 20);
    EXPECT_EQ(Count(0, 70, kWidth, kHeight, Green), 0) << "nothing green below the readout";
}

TEST_F(HudImage, NoCrosshairWhenTheSettingHidesIt) {
    DrawGameScene(false);
    EXPECT_EQ(Count(kWidth / 2 - 20, kHeight / 2 - 20, kWidth / 2 + 20, kHeight / 2 + 20, White), 0);
    EXPECT_GT(Count(24, 24, 146, 44, Green), 1500) << "the health readout stays";
}

TEST_F(HudImage, TouchControlsAppearOnceTheLastInputIsATouch) {
    DrawGameScene(true);
    // The fire button: canvas (1280 - 145, 215) at the bottom right, 160 units wide.
    const int fx = kWidth - 145 / 2, fy = kHeight - 215 / 2;
    const int before = Brightness(fx - 20, fy - 20, fx + 20, fy + 20);
    engine::Input::TouchEvent(1, {kWidth * 0.75f, kHeight * 0.2f}, engine::TouchPhase::Began);
    stage.Frames(2);
    Redraw();
    EXPECT_GT(Brightness(fx - 20, fy - 20, fx + 20, fy + 20), before + 60);
    engine::Input::Reset();
}

TEST_F(HudImage, AHitFlashesRedAndPointsAtTheShooter) {
    DrawGameScene(true);
    auto red = [](const uint8_t* p) { return p[0] > p[1] + 20 && p[0] > p[2] + 20; };
    const int before = Count(0, 0, kWidth, kHeight, red);
    // A shot from a soldier standing straight behind the player.
    engine::SceneObject& shooter = engine::SceneObject::Create("Shooter");
    shooter.AddComponent<kit::Health>().character = kit::CharacterKind::NPC;
    const engine::Transform& body = kit::PlayerCharacter::Instance()->GetTransform();
    shooter.GetTransform().SetPosition(body.Position() - body.Forward() * 10.0f);
    kit::DamageInfo hit;
    hit.damage = 10.0f;
    hit.owner = &shooter;
    kit::PlayerCharacter::Instance()->TakeDamage(hit);
    stage.Frames(1);
    Redraw();
    EXPECT_GT(Count(0, 0, 40, kHeight, red), 40 * kHeight * 9 / 10) << "the screen's edge flashes red";
    EXPECT_GT(Count(0, 0, kWidth, kHeight, red), before + kWidth * kHeight / 2);
    // The marker sits 150 canvas units (75 pixels) below the centre: behind the player.
    stage.RunFor(0.7);  // the flash has faded, the marker stays
    Redraw();
    EXPECT_GT(Count(kWidth / 2 - 10, kHeight / 2 + 72, kWidth / 2 + 10, kHeight / 2 + 79, red), 60);
    EXPECT_EQ(Count(kWidth / 2 - 10, kHeight / 2 - 79, kWidth / 2 + 10, kHeight / 2 - 72, red), 0);
}

}  // namespace
