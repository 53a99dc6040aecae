#pragma once
// How the particles of the object's ParticleSystem are drawn: camera-facing quads,
// blended over the scene (alpha) or added to it (additive, for fire and sparks), with
// a texture or, without one, a soft round dot. A system without a ParticleRenderer
// draws with these defaults.

#include <cstdint>

#include "engine/render/texture_ref.h"
#include "engine/scene/component.h"

namespace engine {

enum class ParticleBlend : int32_t { Alpha, Additive };

class ParticleRenderer : public Component {
public:
    ParticleBlend blend = ParticleBlend::Alpha;
    TextureRef texture;
};

}  // namespace engine
