#pragma once
// A pointer target of the house ads' own widgets (the creative, the close button,
// the banner): a click runs a function of the ad that built it.

#include <functional>

#include "engine/ui/selectable.h"

namespace adnet {

class AdControl : public engine::Selectable {
public:
    std::function<void()> onClick;

    void OnClick(const engine::PointerEvent& /*event*/) override {
        if (onClick) onClick();
    }
};

}  // namespace adnet
