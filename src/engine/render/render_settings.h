#pragma once
// A scene's look: ambient light, linear fog and the sky behind everything. The
// renderer uses the first active, enabled RenderSettings of the running scenes (the
// loaded scene first); without one, the values a new RenderSettings has.

#include <cstdint>

#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/scene/component_list.h"

namespace engine {

enum class SkyMode : int32_t { SolidColor, Gradient };

class RenderSettings : public Component {
public:
    Color ambientColor{0.25f, 0.25f, 0.28f, 1.0f};

    bool fog = false;
    Color fogColor{0.5f, 0.55f, 0.6f, 1.0f};
    /// Distances from the camera in metres: no fog before start, only fog past end.
    float fogStart = 10.0f;
    float fogEnd = 100.0f;

    SkyMode sky = SkyMode::Gradient;
    /// The clear colour in SolidColor mode.
    Color skyColor{0.19f, 0.3f, 0.47f, 1.0f};
    // Gradient mode: by the height of the view direction.
    Color skyTopColor{0.22f, 0.4f, 0.7f, 1.0f};
    Color skyHorizonColor{0.7f, 0.78f, 0.86f, 1.0f};
    Color skyBottomColor{0.3f, 0.3f, 0.32f, 1.0f};
    /// Gradient mode: a disc (and a soft glow around it) where the first directional
    /// light comes from, in its colour; its radius in degrees (0: none).
    float sunSize = 2.0f;
    /// Gradient mode with fog: the sky fades into the fog colour within this height above
    /// and below the horizon (the sine of the view's elevation, 0 to 1), so distant ground
    /// meets the sky without a seam.
    float hazeHeight = 0.12f;

    /// The settings in force: the first active, enabled one, or nullptr (the
    /// defaults apply).
    static const RenderSettings* Active();

protected:
    void OnListed(ComponentLists& lists, bool listed) override;

private:
    ListEntry m_listed;  // in the engine's list of active, enabled RenderSettings
};

}  // namespace engine
