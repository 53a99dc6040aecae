// Which point and spot lights light a surface: reach against the part's world box, and
// the few short-lived lights a camera pass keeps.

#include <gtest/gtest.h>

#include <vector>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/lights/light.h"
#include "engine/render/light_choice.h"
#include "engine/scene/scene_object.h"
#include "stage.h"

using engine::Light;
using engine::LocalLights;
using engine::MeshBounds;
using engine::SceneObject;
using engine::Vec3;

namespace {

Light& MakeLight(Vec3 position, float range, bool transient, float intensity = 1.0f) {
    SceneObject& object = SceneObject::Create("Light");
    object.GetTransform().SetPosition(position);
    Light& light = object.AddComponent<Light>();
    light.range = range;
    light.transient = transient;
    light.intensity = intensity;
    return light;
}

LocalLights Listed(const std::vector<Light*>& lights) {
    LocalLights out;
    for (Light* light : lights) out.push_back({light, light->GetTransform().Position()});
    return out;
}

}  // namespace

TEST(LightChoice, ALightCountsForWhatItsReachTouchesOfThePartsBox) {
    test::Stage stage;
    // A flat piece of ground 16 m a side: its bounding sphere reaches 11 m up.
    const MeshBounds ground{{-8, 0, -8}, {8, 0, 8}};
    struct Case {
        const char* what;
        Vec3 position;
        float range;
        bool touches;
    };
    const Case cases[] = {
        {"above the middle, reaching down to it", {0, 4, 0}, 4.5f, true},
        {"high above, inside the sphere but short of the ground", {0, 5, 0}, 4.5f, false},
        {"beside a corner, past it diagonally", {11, 0, 11}, 4.0f, false},
        {"beside an edge, within reach", {11, 0, 0}, 4.0f, true},
        {"no reach", {0, 0, 0}, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(engine::LightTouchesBox(c.position, c.range, ground), c.touches);
    }
    // A box turned a quarter about y and moved keeps its size across the other axis.
    const engine::Mat4 model = glm::rotate(glm::translate(engine::Mat4(1.0f), Vec3(10, 0, 0)), glm::radians(90.0f),
                                           Vec3(0, 1, 0));
    const MeshBounds turned = engine::WorldBox(model, {{-2, 0, -1}, {2, 1, 1}});
    EXPECT_NEAR(turned.min.x, 9.0f, 1e-4f);
    EXPECT_NEAR(turned.max.x, 11.0f, 1e-4f);
    EXPECT_NEAR(turned.min.z, -2.0f, 1e-4f);
    EXPECT_NEAR(turned.max.z, 2.0f, 1e-4f);
}

TEST(LightChoice, OnlyTheFewShortLivedLightsThatShowMostAreKeptFadingTowardTheFirstLeftOut) {
    test::Stage stage;
    const Vec3 eye(0, 0, 0);
    Light& lamp = MakeLight({0, 0, 80}, 5, false);  // steady and far: always kept, whole
    std::vector<Light*> flashes;
    for (int i = 0; i < 6; ++i) flashes.push_back(&MakeLight({0, 0, 5.0f + 2.0f * static_cast<float>(i)}, 6, true));
    std::vector<Light*> all{&lamp};
    all.insert(all.end(), flashes.begin(), flashes.end());
    LocalLights lights = Listed(all);
    std::vector<std::pair<float, size_t>> scratch;

    engine::LimitTransientLights(lights, eye, 3, scratch);
    ASSERT_EQ(lights.size(), 4u);
    EXPECT_EQ(lights[0].light, &lamp);
    EXPECT_EQ(lights[0].weight, 1.0f);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(lights[i + 1].light, flashes[i]);  // the nearest, in list order
    // The nearest shows far more than the first left out; the third, just above it, is dim.
    EXPECT_EQ(lights[1].weight, 1.0f);
    EXPECT_GT(lights[3].weight, 0.0f);
    EXPECT_LT(lights[3].weight, lights[2].weight);
    EXPECT_LT(lights[3].weight, 1.0f);

    // Moving the fourth flash up to the third, their weights meet at none: no pop as
    // they trade places.
    flashes[3]->GetTransform().SetPosition(flashes[2]->GetTransform().Position() + Vec3(0, 0, 0.01f));
    lights = Listed(all);
    engine::LimitTransientLights(lights, eye, 3, scratch);
    ASSERT_EQ(lights.size(), 4u);
    EXPECT_LT(lights[3].weight, 0.01f);

    // Within the budget every light stays whole.
    lights = Listed(all);
    engine::LimitTransientLights(lights, eye, 6, scratch);
    ASSERT_EQ(lights.size(), all.size());
    for (const auto& local : lights) EXPECT_EQ(local.weight, 1.0f);
    // A brighter flash shows more than a dimmer one at the same place.
    EXPECT_GT(engine::TransientLightShow(MakeLight({0, 0, 20}, 6, true, 3.0f), {0, 0, 20}, eye),
              engine::TransientLightShow(*flashes[2], {0, 0, 20}, eye));
}
