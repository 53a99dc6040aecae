#pragma once
// Spins or moves its object continuously at a constant speed along one of its own axes.

#include <cstdint>

#include "platform/engine.h"

namespace game {

class BasicTransformation : public engine::Behaviour {
public:
    enum class TRANSFORMATION_TYPE : int32_t { ROTATION = 0, TRANSLATION = 1 };
    enum class DIRECTION : int32_t { FORWARD = 0, RIGHT = 1, UP = 2 };

    TRANSFORMATION_TYPE type = TRANSFORMATION_TYPE::TRANSLATION;
    DIRECTION direction = DIRECTION::FORWARD;
    /// Units or degrees per second of scaled time.
    float speed = 1.0f;

    /// The object's own axis, in world space, is the step: turned by in its own frame
    /// (ROTATION), or moved along after it is taken from its own frame to the world's
    /// (TRANSLATION). For a turned object that axis is thus turned once more.
    void OnFrame() override;
};

}  // namespace game
