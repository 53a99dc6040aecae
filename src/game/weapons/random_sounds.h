#pragma once
// Props' noises: ImpactAudio plays a random clip when something strikes its object
// hard enough, playrandomsound one when its object starts. Neither repeats the clip
// that sounded last: the one played moves to the front, which is never drawn.

#include <vector>

#include "platform/engine.h"

namespace game {

/// Plays a random clip of `clips` but the first on `source` (pitch 0.9 to 1) and
/// moves it to the front; nothing with fewer than two clips or without a source.
void PlayRandomClip(std::vector<engine::AudioClipRef>& clips, engine::AudioSource* source);

class ImpactAudio : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> myaudio;
    std::vector<engine::AudioClipRef> impactSounds;

protected:
    void OnStart() override;
    void OnCollisionEntered(const engine::Collision& collision) override;
};

class playrandomsound : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> myaudio;
    std::vector<engine::AudioClipRef> Sounds;

protected:
    void OnStart() override;
};

}  // namespace game
