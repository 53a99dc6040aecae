/*
 * Registers the text and image fields by name and keeps an image's fill amount within 0 to 1.
 */
#include <algorithm>
#include <cmath>

#include "engine/scene/registration.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

// NaN is tested first because std::clamp would let it through.
void Image::SetFillAmount(float amount) { m_fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

ENGINE_REGISTER(Text, Component) {
    r.Field("text", &Text::text).Field("color", &Text::color).Field("fontSize", &Text::fontSize);
}

// fillAmount goes through its setter, so registered writes are clamped too.
ENGINE_REGISTER(Image, Component) { r.Field("color", &Image::color).Property("fillAmount", &Image::SetFillAmount); }

}  // namespace engine
