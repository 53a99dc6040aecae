/*
 * Both components resolve their target reference every frame and, when it is set, leave the
 * turning to the shared TurnTowards.
 */
#include "game/visual/bill_board.h"

namespace game {

void TurnTowards(engine::Transform& self, const engine::Transform& target) {
    const engine::Vec3 toTarget = target.Position() - self.Position();
    // The length is squared, so 1e-12 stands for a distance of 1e-6. Below that there is no usable
    // direction, and normalising it would divide by nearly zero.
    if (glm::dot(toTarget, toTarget) < 1e-12f) return;
    self.LookAt(target.Position(), engine::kVecUp);
}

void BillBoard::OnFrame() {
    if (const engine::Transform* followed = target.Get()) TurnTowards(GetTransform(), *followed);
}

void LookAtBehaviour::OnFrame() {
    if (const engine::Transform* followed = Target.Get()) TurnTowards(GetTransform(), *followed);
}

ENGINE_REGISTER(BillBoard, engine::Behaviour) { r.Field("target", &BillBoard::target); }
ENGINE_REGISTER(LookAtBehaviour, engine::Behaviour) {}

}  // namespace game
