/*
 * Gathers objects under one shared holder, created on first use and again after it is destroyed.
 */
#include "kit/world/object_cache.h"

namespace kit {
namespace {

constexpr const char* kHolderName = "LevelCache";

engine::SceneObject& Holder() {
    static engine::Ref<engine::SceneObject> holder;
    engine::SceneObject* found = holder.Get();
    // The static reference can outlast the object it names, so a holder that is gone or about to
    // go is replaced.
    if (!found || found->IsPendingDestroy()) {
        found = &engine::SceneObject::Create(kHolderName);
        holder = found;
    }
    return *found;
}

}  // namespace

engine::Transform& ObjectCache::Add(engine::Transform& object) {
    object.Owner().SetParent(&Holder(), true);
    return object;
}

}  // namespace kit
