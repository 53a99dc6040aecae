/*
 * Feeds the world's state into one running hash, from global values down through scenes and
 * objects to components. Recording and replay must make the same sequence of additions, so adding,
 * dropping or reordering one here changes the digests and older recordings no longer match.
 */
#include "engine/scene/world_hash.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/state_hash.h"
#include "engine/core/time.h"
#include "engine/scene/class_registry.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

// A component without class info still adds a placeholder name, its enabled flag and its own
// state; only the registered fields are missing.
void HashComponent(const Component& component, StateHash& hash) {
    const ClassInfo* info = component.Class();
    hash.Add(info ? std::string_view(info->name) : std::string_view("?"));
    hash.Add(component.Enabled());
    if (info) info->HashFields(component, hash);
    component.HashState(hash);
}

void HashObject(const SceneObject& object, StateHash& hash) {
    hash.Add(std::string_view(object.name));
    hash.Add(std::string_view(object.tag));
    hash.Add(object.layer);
    hash.Add(object.ActiveSelf());
    const Transform& transform = object.GetTransform();
    hash.Add(transform.LocalPosition());
    hash.Add(transform.LocalRotation());
    hash.Add(transform.LocalScale());
    hash.Add(object.ComponentCount());
    for (int i = 0; i < object.ComponentCount(); ++i) HashComponent(object.ComponentAt(i), hash);
    // Tells apart trees that list the same objects in the same order: A with children B and C
    // gives counts 2, 0, 0, while the chain A, B, C gives 1, 1, 0.
    hash.Add(object.ChildCount());
}

void HashScene(const Scene& scene, StateHash& hash) {
    hash.Add(std::string_view(scene.Name()));
    scene.Visit([&](SceneObject& object) {
        HashObject(object, hash);
        return true;
    });
}

}  // namespace

uint64_t HashWorld(const Engine& engine) {
    StateHash hash;
    hash.Add(Time::GameTime());
    hash.Add(Time::TimeScale());
    hash.Add(Random::DrawCount());
    HashScene(engine.LoadedScene(), hash);
    HashScene(engine.PersistentScene(), hash);
    return hash.Value();
}

}  // namespace engine
