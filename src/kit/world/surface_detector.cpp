/*
 * Finds the surface index for a ray hit, or -1 when nothing supplies one.
 */
#include "kit/world/surface_detector.h"

#include "kit/damage/damage_handler.h"

namespace kit {

int SurfaceDetector::GetSurfaceIndex(const engine::RaycastHit& hit) {
    if (!hit.object) return -1;
    // Characters answer for themselves first; other damage handlers fall through to the
    // SurfaceType lookup.
    if (const IDamageHandler* handler = FindDamageHandler(*hit.object); handler && (handler->IsPlayer() || handler->IsNPC()))
        return handler->SurfaceIndex();
    const SurfaceType* surface = hit.object->GetComponentInParent<SurfaceType>();
    return surface ? surface->surfaceIndex : -1;
}

ENGINE_REGISTER(SurfaceType, engine::Component) { r.Field("surfaceIndex", &SurfaceType::surfaceIndex); }

}  // namespace kit
