/*
 * Draws candidate points from a seeded generator, filters them and instantiates a template at each
 * survivor. OnCreate tests spacing and keep-out circles in the object's local x and z, then
 * GroundAt turns the point into a ground position and normal. Accepted points are remembered so
 * later candidates keep their distance, and navigation is rebuilt at most once, after the loop.
 */
#include "engine/terrain/scatter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "engine/math/rotation.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/terrain/terrain.h"

namespace engine {

ENGINE_REGISTER(Scatter, engine::Behaviour) {
    r.Field("templates", &Scatter::templates);
    r.Field("count", &Scatter::count);
    r.Field("area", &Scatter::area);
    r.Field("seed", &Scatter::seed);
    r.Field("minSpacing", &Scatter::minSpacing);
    r.Field("keepOut", &Scatter::keepOut);
    r.Field("scaleRange", &Scatter::scaleRange);
    r.Field("maxSlope", &Scatter::maxSlope);
    r.Field("terrain", &Scatter::terrain);
}

namespace {

constexpr int kTriesPerCopy = 12;
constexpr float kRayHeight = 500.0f;

/// splitmix64: a placement of its own, so other users of the shared generator never
/// move the trees.
class Placement {
public:
    // The cast through uint32_t stops a negative seed from sign-extending: -1 enters as
    // 4294967295.
    explicit Placement(int seed) : m_state(static_cast<uint64_t>(static_cast<uint32_t>(seed)) * 0x9E3779B97F4A7C15ull) {}
    /// Uniform in [0, 1).
    float Next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        // Keeps the top 24 bits, which a float holds exactly, so the largest result is
        // 16777215/16777216, below 1.
        return static_cast<float>((z ^ (z >> 31)) >> 40) / 16777216.0f;
    }
    float Between(float a, float b) { return a + (b - a) * Next(); }

private:
    uint64_t m_state;
};

}  // namespace

bool Scatter::GroundAt(const Vec3& worldPoint, Vec3& ground, Vec3& normal) const {
    if (const Terrain* ground_ = terrain.Get()) {
        ground = {worldPoint.x, ground_->HeightAt(worldPoint), worldPoint.z};
        normal = ground_->NormalAt(worldPoint);
        return true;
    }
    RaycastHit hit;
    // Starts 500 m above the point and runs 1000 m, so it reaches 500 m below it.
    if (!Physics::Raycast(worldPoint + kVecUp * kRayHeight, -kVecUp, hit, 2.0f * kRayHeight)) return false;
    ground = hit.point;
    normal = hit.normal;
    return true;
}

void Scatter::OnCreate() {
    std::vector<const Template*> usable;
    for (const TemplateRef& t : templates)
        if (t.Get()) usable.push_back(t.Get());
    if (usable.empty()) {
        if (count > 0) Log::Warning("Scatter on '" + Owner().name + "': no templates to scatter");
        return;
    }
    Placement random(seed);
    std::vector<Vec2> taken;
    const Transform& frame = GetTransform();
    // A unit normal's y is the cosine of the slope, so steeper means smaller: a 30 degree limit
    // gives 0.866, and 45 degree ground at 0.707 is dropped.
    const float cosMaxSlope = std::cos(glm::radians(std::clamp(maxSlope, 0.0f, 90.0f)));
    const int wanted = std::clamp(count, 0, 100000);
    // Bounds the loop when the area is full: 20 wanted copies get at most 240 attempts.
    for (int attempt = 0; attempt < wanted * kTriesPerCopy && m_placed < wanted; ++attempt) {
        const Vec2 at(random.Between(-0.5f, 0.5f) * area.x, random.Between(-0.5f, 0.5f) * area.y);
        // Every random value is drawn before any rejection, so a dropped candidate uses as many
        // draws as a placed one and later candidates do not shift.
        const float yaw = random.Between(0.0f, 360.0f);
        const float scale = random.Between(scaleRange.x, scaleRange.y);
        const Template& chosen = *usable[std::min(usable.size() - 1, static_cast<size_t>(random.Next() * usable.size()))];
        const bool crowded = std::any_of(taken.begin(), taken.end(), [&](const Vec2& other) {
            return glm::distance(other, at) < minSpacing;
        });
        const bool keptOut = std::any_of(keepOut.begin(), keepOut.end(), [&](const Vec3& circle) {
            return glm::distance(Vec2(circle.x, circle.y), at) < circle.z;
        });
        if (crowded || keptOut) continue;
        Vec3 ground, normal;
        if (!GroundAt(frame.TransformPoint(Vec3(at.x, 0.0f, at.y)), ground, normal) || normal.y < cosMaxSlope) continue;
        SceneObject& copy = Instantiate(chosen, ground, FromEuler({0.0f, yaw, 0.0f}), &Owner());
        // Multiplying keeps the template's own scale: 2 with a draw of 1.1 gives 2.2.
        copy.GetTransform().SetLocalScale(copy.GetTransform().LocalScale() * scale);
        taken.push_back(at);
        ++m_placed;
    }
    // Solid copies (rocks, trunks) are walkable geometry; a load folds this into its one build.
    if (m_placed > 0 && ShapesNavigation(Owner())) Navigation::Rebuild();
}

}  // namespace engine
