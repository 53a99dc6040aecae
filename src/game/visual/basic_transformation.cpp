/*
 * Each frame takes the chosen axis, scales it by frame time and speed, and applies the result as a
 * turn or a move. Nothing is remembered between frames except the transform itself, so a changed
 * type, direction or speed takes effect on the next frame.
 */
#include "game/visual/basic_transformation.h"

namespace game {

void BasicTransformation::OnFrame() {
    engine::Transform& transform = GetTransform();
    // A direction outside the enum leaves the axis zero, and the object then stays still.
    engine::Vec3 axis{0.0f};
    switch (direction) {
        case DIRECTION::FORWARD: axis = transform.Forward(); break;
        case DIRECTION::RIGHT: axis = transform.Right(); break;
        case DIRECTION::UP: axis = transform.Up(); break;
    }
    // At speed 90 and a frame of 0.02 s the step has length 1.8, meaning degrees for a rotation
    // and units for a translation.
    const engine::Vec3 step = axis * engine::Time::DeltaTime() * speed;
    switch (type) {
        case TRANSFORMATION_TYPE::ROTATION:
            // The step's components are read as Euler angles; multiplying on the right applies the
            // turn in the object's own frame.
            transform.SetLocalRotation(transform.LocalRotation() * engine::FromEuler(step));
            break;
        case TRANSFORMATION_TYPE::TRANSLATION:
            // The axis is already in world space, so this turns it a second time: an object yawed
            // by 90° with FORWARD moves in the direction of a 180° yaw.
            transform.SetPosition(transform.Position() + transform.TransformDirection(step));
            break;
    }
}

[[maybe_unused]] static const bool kTransformationNames = engine::RegisterEnum<BasicTransformation::TRANSFORMATION_TYPE>({
    {"ROTATION", BasicTransformation::TRANSFORMATION_TYPE::ROTATION},
    {"TRANSLATION", BasicTransformation::TRANSFORMATION_TYPE::TRANSLATION},
});
[[maybe_unused]] static const bool kDirectionNames = engine::RegisterEnum<BasicTransformation::DIRECTION>({
    {"FORWARD", BasicTransformation::DIRECTION::FORWARD},
    {"RIGHT", BasicTransformation::DIRECTION::RIGHT},
    {"UP", BasicTransformation::DIRECTION::UP},
});

ENGINE_REGISTER(BasicTransformation, engine::Behaviour) {
    r.Field("type", &BasicTransformation::type)
        .Field("direction", &BasicTransformation::direction)
        .Field("speed", &BasicTransformation::speed);
}

}  // namespace game
