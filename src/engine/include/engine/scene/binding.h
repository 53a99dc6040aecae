#pragma once
// A binding from scene data to an operation: on `target`, the first component of
// class `component` (or derived from it) runs `operation` with `argument`.
// Buttons and events hold lists of them.

#include <string>
#include <vector>

#include "engine/core/engine_object.h"
#include "engine/scene/value.h"

namespace engine {

class SceneObject;

struct Binding {
    Ref<SceneObject> target;
    std::string component;
    std::string operation;
    Value argument;

    /// Runs the bound operation; a binding whose target is gone logs a warning.
    void Invoke() const;
};

using Event = std::vector<Binding>;

void Invoke(const Event& event);

}  // namespace engine
