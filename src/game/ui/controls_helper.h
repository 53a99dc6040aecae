#pragma once
// A keyboard help text that starts hidden; F1 shows it and hides it again.

#include "platform/engine.h"

namespace game {

class ControlsHelper : public engine::Behaviour {
public:
    /// The text widget on this object, taken (and hidden) when created.
    engine::Ref<engine::Text> helpText;

protected:
    void OnCreate() override;
    void OnFrame() override;
};

}  // namespace game
