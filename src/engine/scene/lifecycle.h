#pragma once
// Delivers the creation, activation, disabling and destruction steps. Each component
// remembers which of them it was last told, so a change made from inside a step
// (deactivating the object that is being activated, say) is reconciled correctly.

namespace engine {

class Component;
class SceneObject;

class Lifecycle {
public:
    /// Brings one component's steps in line with its object's state and its flag.
    static void Reconcile(Component& component);
    /// Reconciles every component of `root` and its descendants, in hierarchy order.
    static void ReconcileTree(SceneObject& root);
    /// Disabling and destruction steps of every component of the tree.
    static void RunDestructionSteps(SceneObject& root);
    static void RunDestructionSteps(Component& component);

private:
    static void SetListed(Component& component, bool listed);
};

}  // namespace engine
