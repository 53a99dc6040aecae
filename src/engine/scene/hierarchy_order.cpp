#include "engine/scene/hierarchy_order.h"

#include <algorithm>
#include <limits>

#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// Keys of a numbered scene are this far apart; objects placed into a gap later are at
// most kPlaceStep apart, near the object before them, so the rest of the gap stays
// free for the next object put at the same place (children appended one by one).
constexpr uint64_t kNumberStep = uint64_t{1} << 32;
constexpr uint64_t kPlaceStep = uint64_t{1} << 24;
constexpr uint64_t kOpenEnd = std::numeric_limits<uint64_t>::max();

uint64_t g_epoch = 1;

SceneObject* Sibling(const SceneObject& object, int index) {
    if (const SceneObject* parent = object.Parent()) return parent->Child(index);
    const Scene* scene = object.GetScene();
    return scene && index >= 0 && index < scene->RootCount() ? &scene->Root(index) : nullptr;
}

const SceneObject* LastInSubtree(const SceneObject* object) {
    while (object->ChildCount() > 0) object = object->Child(object->ChildCount() - 1);
    return object;
}

// The key of the object just before `object` in depth-first order (0: none).
uint64_t KeyBefore(const SceneObject& object, int siblingIndex) {
    if (siblingIndex > 0)
        if (const SceneObject* previous = Sibling(object, siblingIndex - 1)) return LastInSubtree(previous)->HierarchyKey();
    return object.Parent() ? object.Parent()->HierarchyKey() : 0;
}

// The key of the first object after `object`'s subtree (kOpenEnd: none).
uint64_t KeyAfter(const SceneObject& object, int siblingIndex) {
    if (const SceneObject* next = Sibling(object, siblingIndex + 1)) return next->HierarchyKey();
    for (const SceneObject* at = object.Parent(); at; at = at->Parent())
        if (const SceneObject* next = Sibling(*at, at->SiblingIndex() + 1)) return next->HierarchyKey();
    return kOpenEnd;
}

void NumberScene(const Scene& scene) {
    uint64_t key = 0;
    scene.Visit([&key](SceneObject& object) {
        key += kNumberStep;
        object.SetHierarchyKey(key);
        return true;
    });
    ++g_epoch;
}

}  // namespace

OrderKey OrderKeyOf(const Component& component) {
    const SceneObject& owner = component.Owner();
    const Scene* scene = owner.GetScene();
    return {scene ? scene->Rank() : 0, owner.HierarchyKey(), component.SequenceInObject()};
}

uint64_t HierarchyOrderEpoch() { return g_epoch; }

void PlaceInHierarchyOrder(SceneObject& subtree, int siblingIndex) {
    const Scene* scene = subtree.GetScene();
    if (!scene) return;
    uint64_t count = 0;
    subtree.VisitTree([&count](SceneObject&) { ++count; });
    const uint64_t before = KeyBefore(subtree, siblingIndex);
    const uint64_t after = KeyAfter(subtree, siblingIndex);
    const uint64_t gap = after > before ? after - before : 0;
    const uint64_t step = std::min(after == kOpenEnd ? kNumberStep : kPlaceStep, gap / (count + 1));
    if (step == 0) return NumberScene(*scene);
    if (subtree.HierarchyKey() != 0) ++g_epoch;  // an object that may be listed moved
    uint64_t key = before;
    subtree.VisitTree([&key, step](SceneObject& object) {
        key += step;
        object.SetHierarchyKey(key);
    });
}

}  // namespace engine
