/*
 * Describes a light's fields to the registration system by name, and takes its direction from the
 * transform's forward vector, so turning the object turns the light.
 */
#include "engine/lights/light.h"

#include "engine/scene/registration.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

// The initialiser is run for its side effect, before any code that looks the names up.
[[maybe_unused]] const bool kLightTypes = RegisterEnum<LightType>(
    {{"Directional", LightType::Directional}, {"Point", LightType::Point}, {"Spot", LightType::Spot}});

}  // namespace

ENGINE_REGISTER(Light, Component) {
    r.Field("lightType", &Light::type);
    r.Field("color", &Light::color);
    r.Field("intensity", &Light::intensity);
    r.Field("range", &Light::range);
    r.Field("spotAngle", &Light::spotAngle);
    r.Field("transient", &Light::transient);
}

Vec3 Light::Direction() const { return GetTransform().Forward(); }

void Light::OnListed(ComponentLists& lists, bool listed) { m_listed.Set(lists.Of<Light>(), *this, listed); }

}  // namespace engine
