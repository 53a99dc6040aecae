/*
 * Carries a component's enabled flag and finds its class registration, leaving the steps that
 * follow a change of the flag to Lifecycle.
 */
#include "engine/scene/component.h"

#include <typeindex>

#include "engine/core/engine.h"
#include "engine/scene/class_registry.h"
#include "engine/scene/lifecycle.h"
#include "engine/scene/scene_object.h"

namespace engine {

Component::Component(const Component& other) : EngineObject(other), m_enabled(other.m_enabled) {}

Component::~Component() = default;

Transform& Component::GetTransform() const { return m_owner->GetTransform(); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    Lifecycle::Reconcile(*this);
}

bool Component::IsActiveAndEnabled() const {
    return m_enabled && m_owner && m_owner->ActiveInHierarchy() && m_notifiedActive;
}

// Looked up by the object's dynamic type and cached; a failed lookup is not cached, so a class
// registered later is still found.
const ClassInfo* Component::Class() const {
    if (!m_class) m_class = ClassRegistry::Find(std::type_index(typeid(*this)));
    return m_class;
}

}  // namespace engine
