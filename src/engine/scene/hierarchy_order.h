#pragma once
// Hierarchy order as numbers: every object in a scene carries a key that rises along
// the depth-first order of its scene (roots in order, each object before its
// children). Ordered component lists compare keys instead of walking the tree.
//
// Keys are spread with gaps, so an object placed between two others usually takes a
// key between theirs; when a gap is used up the whole scene is numbered again. Keys of
// objects already in a scene change only then or when they move; both raise the epoch,
// and ordered lists sort again the next time they are used.

#include <cstdint>

namespace engine {

class Component;
class SceneObject;

/// Where a component comes in hierarchy order: its scene (the loaded scene before the
/// kept objects), its object, then its place among the object's components.
struct OrderKey {
    uint32_t scene = 0;
    uint64_t object = 0;
    uint32_t component = 0;

    friend auto operator<=>(const OrderKey&, const OrderKey&) = default;
};

OrderKey OrderKeyOf(const Component& component);

/// Rises whenever keys of objects that may be in ordered lists change.
uint64_t HierarchyOrderEpoch();

/// Gives `subtree` (just attached at `siblingIndex` among its siblings or its scene's
/// roots) keys between the objects before and after it.
void PlaceInHierarchyOrder(SceneObject& subtree, int siblingIndex);

}  // namespace engine
