/*
 * Samples the noise once a frame at a fixed random offset and the current game time, then maps the
 * result onto the intensity range. Because only the time coordinate moves, the light follows one
 * continuous line through the noise instead of jumping.
 */
#include "game/visual/light_flicker.h"

namespace game {
namespace {

constexpr float kMaxNoiseOffset = 6.0f;

}  // namespace

void Lightflicker::OnCreate() {
    if (!GetComponent<engine::Light>())
        engine::Log::Error("Lightflicker needs a Light on its object. Error in: " + Owner().name);
}

void Lightflicker::OnStart() { randomintensity = engine::Random::Range(0.0f, kMaxNoiseOffset); }

void Lightflicker::OnFrame() {
    // The clamp holds the intensity between the two limits even if the noise strays outside 0 to
    // 1.
    const float noise =
        engine::Clamp01(engine::PerlinNoise(randomintensity, static_cast<float>(engine::Time::GameTime())));
    mylight = GetComponent<engine::Light>();
    // With the default limits 0.5 and 2.5, a noise value of 0.25 gives 0.5 + 2.0 * 0.25 = 1.0.
    if (engine::Light* light = mylight.Get())
        light->intensity = minFlickerIntensity + (maxFlickerIntensity - minFlickerIntensity) * noise;
}

ENGINE_REGISTER(Lightflicker, engine::Behaviour) {
    r.Field("minFlickerIntensity", &Lightflicker::minFlickerIntensity)
        .Field("maxFlickerIntensity", &Lightflicker::maxFlickerIntensity);
}

}  // namespace game
