#pragma once
// Where a physics component is registered in its world. A copy of a component (a
// template instance) starts unregistered, so copying a slot gives an empty one.

namespace engine {

class PhysicsWorld;

struct PhysicsSlot {
    PhysicsSlot() = default;
    PhysicsSlot(const PhysicsSlot&) {}
    PhysicsSlot& operator=(const PhysicsSlot&) = delete;

    bool Registered() const { return world != nullptr; }
    void Clear() {
        world = nullptr;
        index = -1;
    }

    PhysicsWorld* world = nullptr;
    int index = -1;
};

}  // namespace engine
