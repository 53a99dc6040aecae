#pragma once
// Scatters copies of templates (trees, rocks, bushes) over the ground around its object,
// by a seeded rule: the same seed gives the same places on every run and machine. In its
// creation step it draws points in its area, drops those too close to another copy, inside
// a kept-out circle or on ground too steep, stands the rest on the ground (a Terrain when
// one is named, else the first static collider under the point) and makes the copies as
// its children, each turned and sized at random within the given ranges.

#include <vector>

#include "engine/core/engine_object.h"
#include "engine/math/types.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/template.h"

namespace engine {

class Terrain;

class Scatter : public Behaviour {
public:
    std::vector<TemplateRef> templates;
    /// Copies wanted; fewer are made when the area cannot hold them at `minSpacing`.
    int count = 20;
    /// Width (x) and depth (z) of the area, centred on the object, metres.
    Vec2 area{100.0f, 100.0f};
    int seed = 1;
    /// Least distance between two copies, metres.
    float minSpacing = 3.0f;
    /// Circles left empty: x, z (the object's space), radius.
    std::vector<Vec3> keepOut;
    /// Uniform scale of each copy, between these two.
    Vec2 scaleRange{0.85f, 1.2f};
    /// Steepest ground a copy stands on, degrees.
    float maxSlope = 30.0f;
    /// The ground; when empty, a ray down finds it.
    Ref<Terrain> terrain;

    /// Copies made by the creation step.
    int Placed() const { return m_placed; }

protected:
    void OnCreate() override;

private:
    bool GroundAt(const Vec3& worldPoint, Vec3& ground, Vec3& normal) const;
    int m_placed = 0;
};

}  // namespace engine
