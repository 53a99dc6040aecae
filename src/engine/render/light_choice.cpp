/*
 * Narrows a list of local lights in two ways: LimitTransientLights trims it for a viewpoint, and
 * LightsOnBox picks the lights that reach one world box. Both rank pairs of a score and an index
 * into the list. LightsOnBox hands out pointers into that list, so trimming has to come before it.
 */
#include "engine/render/light_choice.h"

#include <algorithm>
#include <cmath>

#include "engine/lights/light.h"

namespace engine {
namespace {

// Most first; equal ones in the list's order, so every frame picks alike.
bool MoreFirst(const std::pair<float, size_t>& a, const std::pair<float, size_t>& b) {
    return a.first > b.first || (a.first == b.first && a.second < b.second);
}

}  // namespace

MeshBounds WorldBox(const Mat4& model, const MeshBounds& local) {
    const Vec3 center = Vec3(model * Vec4(local.Center(), 1.0f));
    const Vec3 extents = local.Extents();
    Vec3 half(0.0f);
    // Absolute values add up each local axis's reach along the world axes: a quarter turn about y
    // takes half extents (1, 2, 3) to (3, 2, 1).
    for (int axis = 0; axis < 3; ++axis) half += glm::abs(Vec3(model[axis])) * extents[axis];
    return {center - half, center + half};
}

bool LightTouchesBox(Vec3 position, float range, const MeshBounds& box) {
    // The gap to the box on each axis, 0 between its faces. For a box from 0 to 1 and a light at x
    // = 3 the gap is 2, so a range of 2 does not touch (4 < 4 fails).
    const Vec3 outside = glm::max(glm::max(box.min - position, position - box.max), Vec3(0.0f));
    const float reach = std::max(range, 0.0f);
    return glm::dot(outside, outside) < reach * reach;
}

void LightsOnBox(const LocalLights& lights, const MeshBounds& box, std::vector<std::pair<float, size_t>>& byDistance,
                 std::vector<const RenderScene::LocalLight*>& out) {
    out.clear();
    byDistance.clear();
    const Vec3 center = box.Center();
    for (size_t i = 0; i < lights.size(); ++i)
        if (LightTouchesBox(lights[i].position, lights[i].light->range, box)) {
            const Vec3 offset = lights[i].position - center;
            byDistance.push_back({glm::dot(offset, offset), i});
        }
    const size_t count = std::min(byDistance.size(), static_cast<size_t>(RenderScene::kMaxPointLights));
    if (byDistance.size() > count)
        std::partial_sort(byDistance.begin(), byDistance.begin() + static_cast<std::ptrdiff_t>(count), byDistance.end(),
                          [](const auto& a, const auto& b) { return MoreFirst(b, a); });
    for (size_t i = 0; i < count; ++i) out.push_back(&lights[byDistance[i].second]);
}

float TransientLightShow(const Light& light, Vec3 position, Vec3 eye) {
    const float brightest = std::max({light.color.r, light.color.g, light.color.b, 0.0f});
    // The floor avoids 0 / 0 when the eye is at a light without range. The falloff below is 1 at
    // the light, 1/2 at its range and 1/10 at three times its range.
    const float range = std::max(light.range, 1e-3f);
    const Vec3 offset = position - eye;
    return brightest * std::max(light.intensity, 0.0f) * range * range / (glm::dot(offset, offset) + range * range);
}

void LimitTransientLights(LocalLights& lights, Vec3 eye, size_t budget, std::vector<std::pair<float, size_t>>& scratch) {
    scratch.clear();
    for (size_t i = 0; i < lights.size(); ++i)
        if (lights[i].light->transient)
            scratch.push_back({TransientLightShow(*lights[i].light, lights[i].position, eye), i});
    // Within the budget nothing has to fade, and the weights stay as they came in.
    if (scratch.size() <= budget) return;
    // Puts the strongest `budget` lights in front, in no order, and the first one left out exactly
    // at index `budget`.
    std::nth_element(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(budget), scratch.end(), MoreFirst);
    const float firstLeftOut = scratch[budget].first;
    for (size_t k = 0; k < scratch.size(); ++k) {
        float weight = 0.0f;
        // Showing 1.25 times the first left out gives 0.5, 1.5 times gives 1. If that one shows 0
        // there is no ratio to take, so the kept ones get full weight.
        if (k < budget)
            weight = firstLeftOut > 0.0f ? std::clamp((scratch[k].first / firstLeftOut - 1.0f) * 2.0f, 0.0f, 1.0f) : 1.0f;
        lights[scratch[k].second].weight = weight;
    }
    // Erasing waits until the weights are set, because `scratch` holds indices into `lights`. A
    // kept light that only ties with the first left out has weight 0 and goes too.
    lights.erase(std::remove_if(lights.begin(), lights.end(),
                                [](const RenderScene::LocalLight& local) {
                                    return local.light->transient && local.weight <= 0.0f;
                                }),
                 lights.end());
}

}  // namespace engine
