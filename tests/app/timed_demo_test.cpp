// The timed demo: the camera on the scene's path, the same frames in every run.

#include <gtest/gtest.h>

#include "app/boot.h"
#include "app/timed_demo.h"
#include "engine/render/mesh.h"
#include "engine/render/render_scene.h"
#include "stage.h"

namespace {

// FNV-1a over what a frame draws, in world terms (no addresses or ids, which differ
// from run to run): cameras, meshes by size and place, particles.
uint64_t WorldDigest(const engine::RenderScene& scene) {
    uint64_t value = 0xcbf29ce484222325ull;
    auto add = [&value](const void* data, size_t size) {
        // The exclusive-or comes before the multiplication, which is what sets FNV-1a apart from
        // FNV-1. Since each byte works on the value so far, the order of the draws counts too.
        for (size_t i = 0; i < size; ++i) value = (value ^ static_cast<const unsigned char*>(data)[i]) * 0x100000001b3ull;
    };
    for (const engine::Camera* camera : scene.Cameras()) {
        const engine::Mat4 pose = camera->GetTransform().LocalToWorld();
        add(&pose, sizeof pose);
    }
    for (const engine::MeshDraw& draw : scene.Meshes()) {
        const size_t triangles = draw.filter->SharedMesh()->TriangleCount();
        add(&triangles, sizeof triangles);
        add(&draw.model, sizeof draw.model);
    }
    // Of a particle only the position enters the digest, so a change in its other values goes
    // unnoticed here.
    for (const engine::ParticleDraw& draw : scene.ParticleSystems())
        for (const auto& particle : draw.system->Particles()) add(&particle.position, sizeof particle.position);
    return value;
}

// Digests of the frames a demo run draws (headless: the picture is gathered, not drawn).
std::vector<uint64_t> DemoPictures(const std::string& scene, int frames) {
    test::Stage stage(test::AssetsAt(FPS_ASSET_DIR));
    auto demo = app::TimedDemo::Load(FPS_ASSET_DIR, scene, stage.FrameTime());
    EXPECT_TRUE(demo) << (demo ? "" : demo.ErrorText());
    // The empty result makes the size check in the calling test fail.
    if (!demo) return {};
    // The demo's own seed is set before Boot, so loading the scene draws the same random numbers
    // in each run.
    engine::Random::Seed(demo.Value()->Seed());
    EXPECT_TRUE(app::Boot(stage.GetEngine(), scene, stage.FrameTime()).Ok());
    // Attached after Boot, when the scene and its camera exist.
    demo.Value()->Attach(stage.GetEngine());
    engine::RenderScene picture;
    std::vector<uint64_t> pictures;
    for (int i = 0; i < frames; ++i) {
        stage.Frames(1);
        // Gathered after the frame has run, so the digest describes the state that frame left.
        picture.Gather();
        pictures.push_back(WorldDigest(picture));
    }
    demo.Value()->Detach();
    return pictures;
}

TEST(TimedDemoTest, EveryGameSceneHasAPathAndTheCameraFliesIt) {
    for (const char* scene : {"GameScene-1", "GameScene-2", "Stress"}) {
        SCOPED_TRACE(scene);
        test::Stage stage(test::AssetsAt(FPS_ASSET_DIR));
        auto demo = app::TimedDemo::Load(FPS_ASSET_DIR, scene, stage.FrameTime());
        ASSERT_TRUE(demo) << demo.ErrorText();
        auto path = app::ReadCameraPath(std::filesystem::path(FPS_ASSET_DIR) / "demos" / (std::string(scene) + ".json"));
        ASSERT_TRUE(path);
        // Both ends of the path are frames: a path of 2 s would give 120 + 1 = 121. The small
        // addition keeps a product just below a whole number from being cut down by one.
        EXPECT_EQ(demo.Value()->FrameCount(), static_cast<long>(path->Duration() * 60.0 + 1e-6) + 1);
        ASSERT_TRUE(app::Boot(stage.GetEngine(), scene, stage.FrameTime()).Ok());
        demo.Value()->Attach(stage.GetEngine());
        // The first frame stands at time 0, hence 61 frames to reach one second.
        stage.Frames(61);  // frame 60 is one second into the flight
        const app::CameraPose expected = path->At(1.0);
        const engine::Transform& camera = engine::Camera::Main()->GetTransform();
        EXPECT_NEAR(glm::distance(camera.Position(), expected.position), 0.0f, 1e-3f);
        // View directions are compared instead of quaternions, because q and -q are the same
        // rotation.
        EXPECT_NEAR(glm::distance(engine::Forward(camera.Rotation()), engine::Forward(expected.rotation)), 0.0f, 1e-3f);
        demo.Value()->Detach();
    }
}

TEST(TimedDemoTest, TheSameRunDrawsTheSameFrames) {
    const std::vector<uint64_t> first = DemoPictures("GameScene-1", 240);
    // Without this check two failed runs, both empty, would compare as equal.
    ASSERT_EQ(first.size(), 240u);
    EXPECT_EQ(DemoPictures("GameScene-1", 240), first);
}

TEST(TimedDemoTest, ASceneWithoutAPathIsRefused) {
    auto demo = app::TimedDemo::Load(FPS_ASSET_DIR, "Menu", 1.0 / 60.0);
    ASSERT_FALSE(demo);
    EXPECT_NE(demo.ErrorText().find("the scene 'Menu' has no camera path"), std::string::npos) << demo.ErrorText();
}

}  // namespace
