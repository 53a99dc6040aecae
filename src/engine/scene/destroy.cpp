/*
 * Takes requests to destroy an object or a component, turns away those that cannot apply, and
 * passes the rest either to the routines with a delay or straight to the engine's destroy queue.
 */
#include "engine/scene/destroy.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/scheduler.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/transform.h"

namespace engine {

void Destroy(SceneObject& object, float delay) {
    if (object.IsPendingDestroy()) return;
    if (!object.GetScene()) {
        Log::Warning("'" + object.name + "' is in no scene and cannot be destroyed");
        return;
    }
    Engine& engine = Engine::Current();
    // A zero or negative delay falls through to the immediate queue.
    if (delay > 0.0f) {
        engine.Routines().DestroyLater(object, delay);
        return;
    }
    // Marking comes before queueing, so the pending check above stops a repeated request for this
    // object.
    SceneTree::MarkPendingDestroyRecursive(object);
    engine.QueueDestroy(object);
}

void Destroy(Component& component, float delay) {
    if (component.IsPendingDestroy()) return;
    // Tested ahead of the delay, so a delayed request for a transform is refused as well.
    if (dynamic_cast<Transform*>(&component)) {
        Log::Error("The transform of '" + component.Owner().name + "' cannot be destroyed");
        return;
    }
    Engine& engine = Engine::Current();
    if (delay > 0.0f) {
        engine.Routines().DestroyLater(component, delay);
        return;
    }
    engine.QueueDestroy(component);
}

}  // namespace engine
