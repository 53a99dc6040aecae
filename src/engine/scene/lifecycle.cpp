/*
 * Drives each component through creation, activation, disabling and destruction by comparing what
 * it should be with flags recording what it was last told. Reconcile handles changes of state,
 * while RunDestructionSteps ends the sequence and sets m_destroyed, after which both do nothing.
 * Flags are set before the activation and disabling steps are called, so a step that triggers
 * another Reconcile does not receive the same step twice.
 */
#include "engine/scene/lifecycle.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// Only behaviours have routines and calls. Pending calls are cancelled only on destruction;
// deactivation stops just the routines.
void StopWork(Component& component, bool cancelCalls) {
    if (auto* behaviour = dynamic_cast<Behaviour*>(&component)) {
        behaviour->StopAllRoutines();
        if (cancelCalls) behaviour->CancelAllCalls();
    }
}

}  // namespace

// Joins or leaves the engine's per-type lists: the frame list for behaviours, and
// whatever lists the component's type keeps.
void Lifecycle::SetListed(Component& component, bool listed) {
    Engine* engine = Engine::TryCurrent();
    // Without a current engine there are no lists to join or leave.
    if (!engine) return;
    if (auto* behaviour = dynamic_cast<Behaviour*>(&component))
        behaviour->m_frameEntry.Set(engine->FrameList(), *behaviour, listed);
    component.OnListed(engine->Lists(), listed);
}

void Lifecycle::Reconcile(Component& component) {
    if (component.m_destroyed || !component.m_owner) return;
    SceneObject& object = *component.m_owner;
    if (!object.GetScene()) return;  // detached objects (templates) get no steps

    if (object.ActiveInHierarchy() && !component.m_created) {
        // Set before OnCreate so that a nested Reconcile cannot create it again.
        component.m_created = true;
        component.OnCreate();
        if (component.m_destroyed) return;
    }
    // Worked out after OnCreate, which may itself have disabled the component or deactivated the
    // object.
    const bool wanted = component.m_created && object.ActiveInHierarchy() && component.m_enabled;
    if (wanted && !component.m_notifiedActive) {
        component.m_notifiedActive = true;
        SetListed(component, true);
        component.OnActivate();
        if (auto* behaviour = dynamic_cast<Behaviour*>(&component);
            behaviour && !behaviour->m_started && !behaviour->m_startQueued && Engine::TryCurrent()) {
            behaviour->m_startQueued = true;
            Engine::Current().QueueStart(*behaviour);
        }
    } else if (!wanted && component.m_notifiedActive) {
        component.m_notifiedActive = false;
        SetListed(component, false);
        // Disabling just the component on an active object leaves its routines running.
        if (!object.ActiveInHierarchy()) StopWork(component, false);
        component.OnDisable();
    } else if (!object.ActiveInHierarchy()) {
        // Covers a component that was not active, such as a disabled one, whose routines must
        // still stop when its object goes inactive.
        StopWork(component, false);
    }
}

void Lifecycle::ReconcileTree(SceneObject& root) {
    // Components are never freed inside a frame's steps, so the pointers stay valid
    // even when a step changes the tree.
    std::vector<Component*> components;
    root.VisitTree([&](SceneObject& object) {
        for (auto& component : object.m_components) components.push_back(component.get());
    });
    // A component destroyed by an earlier step is still in the list, but Reconcile returns at once
    // for it.
    for (Component* component : components) Reconcile(*component);
}

void Lifecycle::RunDestructionSteps(Component& component) {
    if (component.m_destroyed) return;
    component.m_pendingDestroy = true;
    StopWork(component, true);
    // OnDisable goes only to a component that was told it is active, and OnDestroy below only to
    // one that had OnCreate.
    if (component.m_notifiedActive) {
        component.m_notifiedActive = false;
        SetListed(component, false);
        component.OnDisable();
    }
    if (component.m_created) component.OnDestroy();
    component.m_destroyed = true;
    StopWork(component, true);  // a step may have started work again
}

void Lifecycle::RunDestructionSteps(SceneObject& root) {
    // Collected before any step runs, so steps that change the tree do not disturb the walk.
    std::vector<Component*> components;
    root.VisitTree([&](SceneObject& object) {
        for (auto& component : object.m_components) components.push_back(component.get());
    });
    for (Component* component : components) RunDestructionSteps(*component);
}

}  // namespace engine
