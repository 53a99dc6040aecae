#pragma once
// A camera draws the objects whose layer is in its culling mask, seen from its
// object along the object's forward axis (+Z), over the whole window. Cameras draw
// in rising depth; a clear-depth-only camera keeps the colour drawn before it and
// clears only the depth, so its objects are drawn over everything (a weapon view).

#include <cstdint>

#include "engine/math/types.h"
#include "engine/render/layer_mask.h"
#include "engine/scene/component.h"
#include "engine/scene/component_list.h"

namespace engine {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

class Camera : public Component {
public:
    /// Vertical, in degrees.
    float fieldOfView = 60.0f;
    int depth = 0;
    uint32_t cullingMask = ~0u;
    float nearClip = 0.1f;
    float farClip = 1000.0f;
    bool clearDepthOnly = false;

    /// The first enabled camera (in hierarchy order) whose object is active and
    /// tagged "MainCamera", or nullptr.
    static Camera* Main();

    bool SeesLayer(int layer) const { return layer >= 0 && layer < 32 && ((1u << layer) & cullingMask) != 0; }

    /// World to camera space (left-handed, +Z forward); the object's scale is ignored.
    Mat4 ViewMatrix() const;
    /// Camera space to clip space for a view of `aspect` (width / height), with depth
    /// from −1 at the near plane to 1 at the far plane.
    Mat4 ProjectionMatrix(float aspect) const;
    /// Both, for the current screen size.
    Mat4 ViewProjectionMatrix() const;

    /// A ray from the camera through a point of the viewport ((0, 0) bottom-left,
    /// (1, 1) top-right), starting on the near plane.
    Ray ViewportPointToRay(Vec2 viewportPoint) const;
    /// The same for a point in window pixels (top-left origin, as the mouse reports).
    Ray ScreenPointToRay(Vec2 pixel) const;
    /// Window pixels (top-left origin) of a world point, with z its distance in front
    /// of the camera (negative: behind).
    Vec3 WorldToScreenPoint(Vec3 world) const;

    // Scene-file field.
    void SetCullingLayers(LayerMask mask) { cullingMask = mask.bits; }

protected:
    void OnListed(ComponentLists& lists, bool listed) override;

private:
    ListEntry m_listed;  // in the engine's list of active, enabled Cameras
};

}  // namespace engine
