#pragma once
// A soft dark disc on the ground under an object: the shadow that costs almost nothing on
// a software renderer (one small blended quad), where a shadow map would shade every lit
// pixel twice. After each frame's steps it casts a ray down from the object, lays the disc
// on what it hits (turned to the surface) and fades it with the height above it; with
// nothing within `maxHeight` below, the disc is hidden. An object that has not moved
// casts again only every few frames.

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
    Ref<SceneObject> m_disc;
    // Where the object was at the last cast, and frames since: an object standing still
    // keeps its disc and casts again only now and then (the ground may move or go).
    Vec3 m_castPosition{0.0f};
    Quat m_castRotation{0.0f, 0.0f, 0.0f, 0.0f};
    int m_framesSinceCast = 0;
};

}  // namespace engine
