#pragma once
// The mark a shot leaves: a small quad made where it landed, showing a random frame
// of the surface's decal sheet, playing the surface's impact sound and particle
// burst, stuck to what was hit; it stays for `lifetime`, fades and removes itself.
// Characters get sound and particles but no decal.

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/shooter_kit.h"

namespace game {

class HitEffect : public engine::Behaviour {
public:
    struct SurfaceData {
        std::string name;
        int index = 0;
        engine::TextureRef hitTexture;
        engine::AudioClipRef hitSound;
        engine::TemplateRef hitParticle;
    };

    float lifetime = 3.75f;
    int framesX = 2;
    int framesY = 2;
    SurfaceData generic;
    std::vector<SurfaceData> surfaces;
    bool mainFo = false;
    bool surfacesFo = false;

    /// Makes one effect from `effectTemplate` at `hit`; nothing for a hit without a
    /// collider or on a trigger; an error line for a missing template.
    static void SpawnHitEffect(const engine::TemplateRef& effectTemplate, const engine::RaycastHit& hit, bool showTexture);
    /// Dresses a fresh copy (only SpawnHitEffect calls it).
    void Configure(const engine::TextureRef& texture, const engine::AudioClipRef& sound,
                   const engine::TemplateRef& particle);
    engine::Routine RemoveDecal(engine::TextureRef texture);

protected:
    void OnDisable() override;

private:
    void PickFrame();
    void PlayParticle(const engine::TemplateRef& particle);
};

}  // namespace game
