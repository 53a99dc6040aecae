#pragma once
// An image widget: a colour (and, with the renderer, a sprite) shown over its
// rectangle, partly when its fill amount is below 1.

#include "engine/math/types.h"
#include "engine/scene/component.h"

namespace engine {

class Image : public Component {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};

    float FillAmount() const { return m_fillAmount; }
    /// Kept within [0, 1].
    void SetFillAmount(float amount);

private:
    float m_fillAmount = 1.0f;
};

}  // namespace engine
