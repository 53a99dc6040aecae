#pragma once
// Destruction takes effect at the end of the frame (children included), or after a
// delay of scaled time; until then the target still reads as alive.

namespace engine {

class SceneObject;
class Component;

void Destroy(SceneObject& object, float delay = 0.0f);
/// Removes one component from its object. The transform cannot be removed.
void Destroy(Component& component, float delay = 0.0f);

}  // namespace engine
