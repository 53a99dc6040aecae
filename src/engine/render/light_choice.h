#pragma once
// Which point and spot lights light a surface. The software renderer pays for every
// light a surface takes at every one of its pixels, so the choice is tight:
// - a light counts for a part when its sphere of reach touches the part's world box
//   (a flat piece of ground is not lit by a lamp high above it that reaches its
//   bounding sphere);
// - short-lived lights (muzzle flashes, blasts; Light::transient) come and go by the
//   dozen in a firefight: each camera pass keeps only the few that show most from the
//   eye. The kept ones fade toward the first one left out, so a flash that drops out
//   of the few or comes into them goes smoothly, not in a pop. Steady lamps all stay.

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/math/types.h"
#include "engine/render/mesh_data.h"
#include "engine/render/render_scene.h"

namespace engine {

/// How many transient lights a camera pass lights at most.
inline constexpr size_t kTransientLightBudget = 4;

/// The world box of a local box under an affine matrix.
MeshBounds WorldBox(const Mat4& model, const MeshBounds& local);
/// Whether a light at `position` reaching `range` metres touches the box.
bool LightTouchesBox(Vec3 position, float range, const MeshBounds& box);
/// The lights that touch the box: all of them when there are at most kMaxPointLights,
/// else the kMaxPointLights nearest its centre, nearest first. `byDistance` is scratch.
void LightsOnBox(const LocalLights& lights, const MeshBounds& box, std::vector<std::pair<float, size_t>>& byDistance,
                 std::vector<const RenderScene::LocalLight*>& out);

/// How much a light shows from `eye`: its brightest channel times its intensity, about
/// that inside its range and falling with the square of the distance outside it.
float TransientLightShow(const Light& light, Vec3 position, Vec3 eye);
/// Leaves the `budget` transient lights of `lights` that show most from `eye` (the
/// others are removed, the order of the rest kept) and sets their weights: 1 for those
/// that show half as much again as the first one left out or more, falling to 0 at it.
/// `scratch` keeps its storage between calls.
void LimitTransientLights(LocalLights& lights, Vec3 eye, size_t budget, std::vector<std::pair<float, size_t>>& scratch);

}  // namespace engine
