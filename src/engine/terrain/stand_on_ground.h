#pragma once
// Puts its object on the ground in its creation step: a ray cast straight down from
// `searchAbove` metres over the object finds the first collider under it on `groundMask`
// (rolling terrain, a floor; the object's own colliders are passed over), and the
// object's height becomes that point's plus `offset`. A level designer places crates,
// spawning points and props by x and z and a rough height; with the terrain on a layer of
// its own and `groundMask` set to it, roofs and tree crowns are never taken for ground.
// With nothing below, the object stays where it is (with a warning naming it).

#include <cstdint>

#include "engine/render/layer_mask.h"
#include "engine/scene/component.h"

namespace engine {

class StandOnGround : public Component {
public:
    /// Metres above the ground the object's origin ends up.
    float offset = 0.0f;
    /// Where the ray starts, above the object's placed height.
    float searchAbove = 20.0f;
    /// Turn the object's up axis to the ground's normal (props on a slope).
    bool alignToSlope = false;
    /// Layers the ground may be on.
    uint32_t groundMask = 0xFFFFFFFFu;
    void SetGroundLayers(LayerMask mask) { groundMask = mask.bits; }

protected:
    void OnCreate() override;
};

}  // namespace engine
