#pragma once
// A light the renderer reads: directional (sun-like, along the object's forward
// axis), point (in all directions from the object, fading out at `range`) or spot
// (a cone along the forward axis). It shines while enabled and its object is active.
//
// Scene files: {"type": "Light", "lightType": "Spot", "color": [1, 0.9, 0.8],
//               "intensity": 2, "range": 15, "spotAngle": 40, "transient": false}
// The kind is "lightType" there: "type" names the component class.

#include <cstdint>

#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/scene/component_list.h"

namespace engine {

enum class LightType : int32_t { Directional, Point, Spot };

class Light : public Component {
public:
    LightType type = LightType::Point;
    /// Linear RGB; alpha is unused.
    Color color{1.0f};
    /// Multiplies the colour.
    float intensity = 1.0f;
    /// Metres; point and spot lights reach no further.
    float range = 10.0f;
    /// Degrees: the full opening angle of a spot light's cone.
    float spotAngle = 30.0f;
    /// Shines for moments (a muzzle flash, a blast): of these, the renderer lights only
    /// the few that show most from the camera each frame.
    bool transient = false;

    /// The way a directional or spot light shines: the object's forward axis.
    Vec3 Direction() const;

protected:
    void OnListed(ComponentLists& lists, bool listed) override;

private:
    ListEntry m_listed;  // in the engine's list of active, enabled Lights
};

}  // namespace engine
