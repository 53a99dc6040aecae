#include "engine/render/render_settings.h"

#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"

namespace engine {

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
    const RenderSettings* found = nullptr;
    VisitRunningObjects([&found](SceneObject& object) {
        if (!object.ActiveInHierarchy()) return true;
        for (int i = 1; i < object.ComponentCount(); ++i) {
            auto* settings = dynamic_cast<RenderSettings*>(&object.ComponentAt(i));
            if (settings && settings->Enabled() && !settings->IsPendingDestroy()) {
                found = settings;
                return false;
            }
        }
        return true;
    });
    return found;
}

}  // namespace engine
