#pragma once
// A button: a click (pointer down and up on the same button) runs onClick.

#include "engine/scene/binding.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable {
public:
    Event onClick;

    /// Runs onClick as a click would (when interactable).
    void Press();

    void OnClick(const PointerEvent& event) override;
};

}  // namespace engine
