#pragma once
// A component belongs to one scene object. The engine tells it about its life
// through the creation, activation, disabling and destruction steps.

#include "engine/core/engine_object.h"

namespace engine {

class SceneObject;
class Transform;
class ClassInfo;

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

protected:
    virtual void OnCreate() {}
    virtual void OnActivate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class SceneObject;
    friend class Lifecycle;
    friend class Engine;

    SceneObject* m_owner = nullptr;
    mutable const ClassInfo* m_class = nullptr;
    bool m_enabled = true;
    bool m_created = false;
    bool m_notifiedActive = false;
    bool m_pendingDestroy = false;
    bool m_destroyed = false;
};

}  // namespace engine
