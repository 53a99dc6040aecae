#include "game/ui/selection_vehicle.h"

namespace game {

void SelectionVehicle::OnCreate() { initPosition = GetTransform().Position(); }

void SelectionVehicle::OnActivate() { GetTransform().SetPosition(initPosition); }

void SelectionVehicle::OnFrame() {
    // Euler angles along the figure's up direction: a spin about the vertical axis
    // for an upright figure.
    engine::Transform& transform = GetTransform();
    transform.Rotate(transform.Up() * (engine::Time::DeltaTime() * degreesPerSecond));
}

ENGINE_REGISTER(SelectionVehicle, engine::Behaviour) { r.Field("degreesPerSecond", &SelectionVehicle::degreesPerSecond); }

}  // namespace game
