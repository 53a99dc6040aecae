/*
 * Registers the settings component and its enum names with the engine, and finds the settings in
 * force through the engine's component list.
 */
#include "engine/render/render_settings.h"

#include "engine/core/engine.h"
#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"

namespace engine {

// The initialiser runs during static start-up for the sake of the registration; the variable
// itself is not read.
[[maybe_unused]] static const bool kSkyModeNames =
    RegisterEnum<SkyMode>({{"SolidColor", SkyMode::SolidColor}, {"Gradient", SkyMode::Gradient}});

ENGINE_REGISTER(RenderSettings, engine::Component) {
    r.Field("ambientColor", &RenderSettings::ambientColor);
    r.Field("fog", &RenderSettings::fog);
    r.Field("fogColor", &RenderSettings::fogColor);
    r.Field("fogStart", &RenderSettings::fogStart);
    r.Field("fogEnd", &RenderSettings::fogEnd);
    r.Field("sky", &RenderSettings::sky);
    r.Field("skyColor", &RenderSettings::skyColor);
    r.Field("skyTopColor", &RenderSettings::skyTopColor);
    r.Field("sunSize", &RenderSettings::sunSize);
    r.Field("hazeHeight", &RenderSettings::hazeHeight);
    r.Field("skyHorizonColor", &RenderSettings::skyHorizonColor);
    r.Field("skyBottomColor", &RenderSettings::skyBottomColor);
}

const RenderSettings* RenderSettings::Active() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    // Settings already marked for destruction are passed over, so others listed after them take
    // effect without waiting for the removal.
    return engine->Lists().Of<RenderSettings>().FindFirst(
        [](const RenderSettings& settings) { return !settings.IsPendingDestroy(); });
}

void RenderSettings::OnListed(ComponentLists& lists, bool listed) { m_listed.Set(lists.Of<RenderSettings>(), *this, listed); }

}  // namespace engine
