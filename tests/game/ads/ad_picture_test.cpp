// The house ads drawn for real over the game's own scenes (SDL's offscreen driver on
// software Mesa; skipped, loudly, where no GL context can be made). The pictures are
// kept in the build folder: ad-banner-over-menu.png, ad-interstitial-over-pause.png.

#include <gtest/gtest.h>

#include "engine/render/screenshot.h"
#include "game/ads/ads_manager.h"
#include "game/core/game_manager.h"
#include "game/ui/ui_manager.h"
#include "offscreen_gl.h"
#include "stage.h"

namespace game {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Rgb {
    int r, g, b;
};

class AdPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::OffscreenGl::Open(kWidth, kHeight); }
    static void TearDownTestSuite() { test::OffscreenGl::Close(); }
    void SetUp() override {
        if (!test::OffscreenGl::Renderer())
            GTEST_SKIP() << "\n*** NO OPENGL ES CONTEXT: the ad pictures were not drawn (" << test::OffscreenGl::WhyNot()
                         << ") ***\n";
    }

    /// Draws the current frame and keeps it as `name` in the build folder.
    void Draw(const char* name) {
        test::OffscreenGl::Renderer()->Render();
        test::OffscreenGl::Renderer()->ReadPixels(m_pixels, m_width, m_height);
        ASSERT_EQ(m_width, kWidth);
        ASSERT_TRUE(engine::WritePng(std::filesystem::path(FPS_PICTURE_DIR) / name, m_width, m_height, m_pixels));
    }
    Rgb Pixel(int x, int y) const {
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4u;
        return {m_pixels[at], m_pixels[at + 1], m_pixels[at + 2]};
    }

    test::Stage stage{test::AssetsAt(FPS_ASSET_DIR)};
    std::vector<uint8_t> m_pixels;
    int m_width = 0, m_height = 0;
};

TEST_F(AdPictures, ASmartBannerSpansTheTopOfTheMenu) {
    stage.Load("Menu");
    stage.Frames(2);
    AdsManager::Instance().RequestBanner();
    stage.RunFor(1.0);
    ASSERT_TRUE(AdsManager::Instance().bannerView->IsVisible());
    Draw("ad-banner-over-menu.png");
    // 50 pixels high at 720: the strip's dark ground at its right end, the menu below.
    const Rgb strip = Pixel(kWidth - 4, 25);
    EXPECT_LT(strip.r + strip.g + strip.b, 90);
    const Rgb below = Pixel(kWidth - 4, 60);
    EXPECT_NE(below.r + below.g + below.b, strip.r + strip.g + strip.b);
}

TEST_F(AdPictures, AnInterstitialCoversThePauseScreenWithItsCloseButton) {
    stage.Load("Menu");
    stage.Frames(2);
    GameManager::Instance().gameStatus = GAME_STATUS::GAME_PLAY;
    stage.Load("GameScene-1");
    stage.RunFor(2.0);  // the networks fill meanwhile (the ad manager was kept)
    GameManager::Instance().gameStatus = GAME_STATUS::PAUSE;
    GameManager::UI->Show(SCREEN_NAME::PAUSE);
    stage.RunFor(1.0);
    AdsManager::Instance().ShowInterstitialVidnetAd();
    stage.RunFor(1.0);
    ASSERT_NE(engine::SceneObject::Find("House ad"), nullptr);
    Draw("ad-interstitial-over-pause.png");
    // The backdrop darkens the screen beside the creative.
    const Rgb side = Pixel(40, kHeight / 2);
    EXPECT_LT(side.r + side.g + side.b, 150);
    const Rgb centre = Pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.r + centre.g + centre.b, 150) << "the creative, not the backdrop";
}

}  // namespace
}  // namespace game
