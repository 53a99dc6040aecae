// The guns as drawn (SDL's offscreen driver on Mesa's software renderer): a shot at a
// wall leaves a decal where it hit, and the gun, drawn by the weapon camera, stays in
// front of a wall that is closer to the eye than the gun is long.

#include <gtest/gtest.h>

#include "game/weapons/hit_effect.h"
#include "gun_bench.h"
#include "kit/player_rig.h"
#include "offscreen_gl.h"

namespace {

// The size every image test of this program opens its window with.
constexpr int kWidth = 640;
constexpr int kHeight = 360;

// The tests share one offscreen context, opened before the first and closed after the last.
// Without a renderer SetUp skips the test, so Draw can use the renderer without asking.
class WeaponImage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::OffscreenGl::Open(kWidth, kHeight); }
    static void TearDownTestSuite() { test::OffscreenGl::Close(); }
    void SetUp() override {
        if (!test::OffscreenGl::Renderer())
            GTEST_SKIP() << "\n*** NO OPENGL ES CONTEXT: the weapon image test did not run ("
                         << test::OffscreenGl::WhyNot() << ") ***\n";
    }
    // Replaces the pixels of the previous picture, so anything needed from that picture must be
    // counted before the next call. Count works out its offsets from kWidth, which is why the size
    // is checked here.
    void Draw() {
        test::OffscreenGl::Renderer()->Render();
        int width = 0, height = 0;
        test::OffscreenGl::Renderer()->ReadPixels(m_pixels, width, height);
        ASSERT_EQ(width, kWidth);
        ASSERT_EQ(height, kHeight);
    }
    /// Pixels (top-left origin) in the box matching `test`.
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(const uint8_t*)>& test) const {
        // The right and lower edges are not included. Pixels take four bytes each, row after row:
        // x = 2, y = 1 starts at (640 + 2) * 4 = 2568.
        int found = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                found += test(&m_pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4u]) ? 1 : 0;
        return found;
    }
    static engine::SceneObject& Wall(test::Stage& stage, float distance, engine::Color color) {
        engine::SceneObject& wall = test::StaticBox(stage, "Wall", {0.0f, 0.0f, distance}, {20.0f, 20.0f, 0.02f});
        wall.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::BuiltinMesh("Box"));
        wall.GetTransform().SetLocalScale({20.0f, 20.0f, 0.02f});
        // The size now comes from the object's scale, which the drawn box needs as well. A
        // collider left at 20 would be scaled to 20 * 20 = 400.
        wall.GetComponent<engine::BoxCollider>()->size = {1.0f, 1.0f, 1.0f};
        auto& renderer = wall.AddComponent<engine::MeshRenderer>();
        renderer.SetColor(color);
        // Unlit, so lighting cannot shift the colours that the pixel tests compare: 0.8 is drawn
        // as 0.8 * 255 = 204.
        renderer.SetUnlit(true);
        wall.AddComponent<kit::SurfaceType>().surfaceIndex = 0;
        return wall;
    }

    std::vector<uint8_t> m_pixels;
};

// Clearly darker than the wall's 204.
bool Marked(const uint8_t* p) { return p[0] < 170 && p[1] < 170 && p[2] < 170; }

TEST_F(WeaponImage, AShotAtAWallLeavesADecalWhereItHit) {
    test::Stage stage(test::KitStage());
    engine::SceneObject& view = stage.Create("View");
    view.tag = "MainCamera";
    view.AddComponent<engine::Camera>().fieldOfView = 20.0f;
    Wall(stage, 3.0f, {0.8f, 0.8f, 0.8f, 1.0f});
    test::GunBench bench = test::MakeGun(stage);
    // The gun stands off the view's axis, so the mark is at the crosshair only if the shot goes
    // where the view looks. Fired straight ahead, it would land 0.1 m off on each axis, about 34
    // pixels if the 20 degrees are vertical, and so outside the 15 pixel box.
    bench.owner->GetTransform().SetPosition({0.1f, -0.1f, 0.0f});
    auto bullet = stage.GetEngine().Templates().Load("templates/weapons/RifleBullet.json");
    ASSERT_TRUE(bullet.Ok());
    // Replaces the plain projectile that MakeGun puts in the slot, which is given no hit effect.
    bench.gun->currentSlot().projectileObject = engine::TemplateRef(bullet.Value());
    stage.Frames(1);
    Draw();
    const int before = Count(kWidth / 2 - 15, kHeight / 2 - 15, kWidth / 2 + 15, kHeight / 2 + 15, Marked);
    bench.gun->StartShooting();
    stage.RunFor(1.0);  // the impact's dust has settled; the decal stays 3.75 s
    ASSERT_EQ(engine::SceneObject::FindAll<game::HitEffect>().size(), 1u);
    ASSERT_TRUE(engine::SceneObject::FindAll<engine::ParticleSystem>().empty());
    Draw();
    EXPECT_EQ(before, 0);
    EXPECT_GT(Count(kWidth / 2 - 15, kHeight / 2 - 15, kWidth / 2 + 15, kHeight / 2 + 15, Marked), 10)
        << "the mark at the crosshair";
    EXPECT_EQ(Count(0, 0, kWidth, 40, Marked), 0) << "nothing marked far from the hit";
}

TEST_F(WeaponImage, TheGunIsDrawnOverAWallCloserThanItsLength) {
    test::Stage stage(test::KitStage());
    test::PlayerRig player = test::MakePlayer(stage, {0.0f, 0.0f, 0.0f});
    // Layer 9 is left out of the main camera and is all that the weapon camera draws, so the gun
    // is drawn once.
    player.camera->Owner().GetComponent<engine::Camera>()->cullingMask = ~(1u << 9);
    player.weaponCamera->cullingMask = 1u << 9;
    // Keeps the picture already drawn but drops its depth, so the wall at 0.3 m cannot hide the
    // parts of the gun that lie behind it.
    player.weaponCamera->clearDepthOnly = true;
    player.weaponCamera->depth = 1;
    player.weaponCamera->nearClip = 0.01f;
    auto rifle = stage.GetEngine().Templates().Load("templates/weapons/Rifle.json");
    ASSERT_TRUE(rifle.Ok()) << rifle.ErrorText();
    engine::SceneObject& gun = engine::Instantiate(*rifle.Value(), &player.camera->Owner());
    gun.GetTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
    gun.GetTransform().SetLocalRotation(engine::kQuatIdentity);
    Wall(stage, 0.3f, {0.9f, 0.9f, 0.2f, 1.0f});  // 0.3 m ahead; the rifle reaches 0.8 m
    stage.Frames(40);
    Draw();
    // The wall's colour comes out near 230, 230, 51, well inside these limits.
    const auto yellow = [](const uint8_t* p) { return p[0] > 180 && p[1] > 180 && p[2] < 100; };
    const auto notYellow = [&](const uint8_t* p) { return !yellow(p); };
    // The top third has 640 * 360 / 3 = 76800 pixels, of which fewer than 50 may be anything but
    // wall.
    EXPECT_GT(Count(0, 0, kWidth, kHeight / 3, yellow), kWidth * kHeight / 3 - 50) << "the wall fills the top";
    EXPECT_GT(Count(kWidth / 2, kHeight / 2, kWidth, kHeight, notYellow), 1500) << "the gun in the lower right";
}

}  // namespace
