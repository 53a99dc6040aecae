// Blob shadows headless: where the disc lies as its object walks over uneven ground.

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/render/blob_shadow.h"
#include "stage.h"

using engine::SceneObject;
using engine::Vec3;

namespace {

// Guards against a walker's disc staying on the ground of an old cast: stepping a little
// at a time onto a raised floor, off the end of the ground, or into a pit, the disc
// follows within a few frames.
TEST(BlobShadowTest, AWalkersDiscFollowsTheGroundItWalksOnto) {
    struct Case {
        const char* what;
        float raisedTop;    // top of the floor beyond x = 1 (its bottom at -1)
        bool raisedExists;  // no floor beyond x = 1 at all
        float discHeight;   // where the disc lies over there (shown)
    };
    const Case cases[] = {
        {"up a step", 0.4f, true, 0.4f},
        {"down into a pit", -0.5f, true, -0.5f},
        {"off the end of the ground", 0.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Stage stage;
        SceneObject& low = stage.Create("Low");
        low.GetTransform().SetPosition({-4.0f, -0.5f, 0.0f});
        low.AddComponent<engine::BoxCollider>().size = {10.0f, 1.0f, 4.0f};
        if (c.raisedExists) {
            SceneObject& raised = stage.Create("Raised");
            const float bottom = -1.0f;
            raised.GetTransform().SetPosition({6.0f, (c.raisedTop + bottom) / 2.0f, 0.0f});
            raised.AddComponent<engine::BoxCollider>().size = {10.0f, c.raisedTop - bottom, 4.0f};
        }
        SceneObject& walker = stage.Create("Walker");
        walker.AddComponent<engine::BlobShadow>().maxHeight = 2.0f;
        stage.Frames(1);
        SceneObject* disc = walker.FindChild("Blob Shadow");
        ASSERT_NE(disc, nullptr);
        EXPECT_NEAR(disc->GetTransform().Position().y, 0.03f, 1e-3f);
        // Two centimetres a frame, from x = 0 to x = 2.
        for (int frame = 1; frame <= 100; ++frame) {
            walker.GetTransform().SetPosition({0.02f * float(frame), c.raisedExists ? std::max(0.0f, c.raisedTop) : 0.0f, 0.0f});
            stage.Frames(1);
        }
        stage.Frames(10);
        if (c.raisedExists) {
            ASSERT_TRUE(disc->ActiveSelf());
            EXPECT_NEAR(disc->GetTransform().Position().y, c.discHeight + 0.03f, 1e-3f);
        } else {
            EXPECT_FALSE(disc->ActiveSelf());
        }
    }
}

}  // namespace
