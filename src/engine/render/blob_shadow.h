#pragma once
// A soft dark disc on the ground under an object: the shadow that costs almost nothing on
// a software renderer (one small blended quad), where a shadow map would shade every lit
// pixel twice. After each frame's steps it casts a ray down from the object, lays the disc
// on what it hits (turned to the surface) and fades it with the height above it; with
// nothing within `maxHeight` below, the disc is hidden. An object that has not moved
// casts again only every few frames; one that moved only a little since the last cast
// lays its disc on the plane of the ground found then, and casts again every few frames.

#include <cstdint>

#include "engine/math/types.h"
#include "engine/render/layer_mask.h"
#include "engine/scene/behaviour.h"
#include "engine/core/engine_object.h"

namespace engine {

class SceneObject;

class BlobShadow : public Behaviour {
public:
    /// Radius of the disc on the ground, metres.
    float radius = 0.6f;
    /// Darkness right under the object (0 to 1).
    float strength = 0.55f;
    /// Above this height over the ground the disc is gone.
    float maxHeight = 4.0f;
    /// Where the ray starts, above the object's origin (so an origin on the ground works).
    float rayStart = 0.3f;
    /// Layers the ground may be on (scene files: a number, a list of layers or "Everything").
    uint32_t groundMask = 0xFFFFFFFFu;
    void SetGroundLayers(LayerMask mask) { groundMask = mask.bits; }

protected:
    void OnCreate() override;
    void OnAfterFrame() override;
    void OnDisable() override;

private:
    struct Ground {
        bool found = false;
        Vec3 point{0.0f};
        Vec3 normal{0.0f, 1.0f, 0.0f};
        float distance = 0.0f;  // below the ray's start
    };
    // The ground straight under `origin` on the plane of the last cast's ground, if the
    // object stayed near where it cast from and that plane is fit to stand on.
    bool OnLastGround(const Vec3& origin, Ground& ground) const;
    Ground Cast(const Vec3& origin) const;
    void Lay(SceneObject& disc, const Ground& ground);

    Ref<SceneObject> m_disc;
    // Where the object was when the disc was last laid, and frames since the last cast:
    // an object standing still keeps its disc and casts again only now and then (the
    // ground may move or go).
    Vec3 m_placedPosition{0.0f};
    Quat m_placedRotation{0.0f, 0.0f, 0.0f, 0.0f};
    int m_framesSinceCast = 0;
    Vec3 m_castOrigin{0.0f};
    Ground m_lastGround;
};

}  // namespace engine
