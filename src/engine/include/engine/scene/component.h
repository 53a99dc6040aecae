#pragma once
// A component belongs to one scene object. The engine tells it about its life
// through the creation, activation, disabling and destruction steps.

#include <cstdint>

#include "engine/core/engine_object.h"

namespace engine {

class SceneObject;
class Transform;
class ClassInfo;
class ComponentLists;
class StateHash;

class Component : public EngineObject {
public:
    Component() = default;
    /// Copies the settings only; the copy belongs to no object and has had no step.
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    SceneObject& Owner() const { return *m_owner; }
    Transform& GetTransform() const;

    bool Enabled() const { return m_enabled; }
    /// Enabling or disabling runs the activation or disabling step at once.
    void SetEnabled(bool enabled);
    /// True when enabled and its object is active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool IsPendingDestroy() const { return m_pendingDestroy; }

    /// The registration of this component's class, or nullptr when unregistered.
    const ClassInfo* Class() const;

    template <typename T>
    T* GetComponent() const;

    /// Feeds the run-time state that registered fields do not show (a countdown, a
    /// private phase) to a world digest; see world_hash.h. Nothing by default.
    virtual void HashState(StateHash& /*hash*/) const {}

    /// Engine side: rises with each component added to the object, so it orders them.
    uint32_t SequenceInObject() const { return m_sequence; }

protected:
    virtual void OnCreate() {}
    virtual void OnActivate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// Engine types kept in per-type lists join them here when they become active and
    /// enabled (`listed`), just before their activation step, and leave them just before
    /// their disabling step.
    virtual void OnListed(ComponentLists& /*lists*/, bool /*listed*/) {}

private:
    friend class SceneObject;
    friend class Lifecycle;
    friend class Engine;

    SceneObject* m_owner = nullptr;
    mutable const ClassInfo* m_class = nullptr;
    uint32_t m_sequence = 0;
    bool m_enabled = true;
    bool m_created = false;
    bool m_notifiedActive = false;
    bool m_pendingDestroy = false;
    bool m_destroyed = false;
};

}  // namespace engine
