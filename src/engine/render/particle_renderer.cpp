/*
 * Makes the particle renderer's blend mode and texture readable by name.
 */
#include "engine/render/particle_renderer.h"

#include "engine/scene/registration.h"

namespace engine {

// The variable exists so that the enum's names are registered during static initialization.
[[maybe_unused]] static const bool kParticleBlendNames =
    RegisterEnum<ParticleBlend>({{"Alpha", ParticleBlend::Alpha}, {"Additive", ParticleBlend::Additive}});

ENGINE_REGISTER(ParticleRenderer, engine::Component) {
    r.Field("blend", &ParticleRenderer::blend);
    r.Field("texture", &ParticleRenderer::texture);
}

}  // namespace engine
