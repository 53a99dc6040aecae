/*
 * Draws clips at random without repeating the last one, for collisions and for objects that start.
 * Both behaviours cache their AudioSource on start and hand it, with their own list, to
 * PlayRandomClip. That function reorders the list in place, so the order of the clips is the only
 * memory of what sounded last.
 */
#include "game/weapons/random_sounds.h"

#include <utility>

namespace game {
namespace {
constexpr float kPitchBase = 0.9f;
constexpr float kPitchRange = 0.1f;
constexpr float kImpactSpeed = 2.0f;
}  // namespace

void PlayRandomClip(std::vector<engine::AudioClipRef>& clips, engine::AudioSource* source) {
    if (!source || clips.size() < 2) return;
    const auto drawn = static_cast<size_t>(engine::Random::Range(1, static_cast<int>(clips.size())));
    engine::AudioClipRef played = clips[drawn];
    source->clip = played;
    source->pitch = kPitchBase + kPitchRange * engine::Random::Value();
    if (played) source->PlayOneShot(*played.Get());
    // With clips A, B, C and index 2 drawn, A goes to slot 2 and C to the front: C, B, A.
    clips[drawn] = std::move(clips[0]);
    clips[0] = std::move(played);
}

void ImpactAudio::OnStart() { myaudio = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>()); }

void ImpactAudio::OnCollisionEntered(const engine::Collision& collision) {
    if (glm::length(collision.relativeVelocity) <= kImpactSpeed) return;
    // A source that is still sounding swallows the new impact, so a bouncing body does not stack
    // clips.
    if (!myaudio || myaudio->IsPlaying() || myaudio->OneShotCount() > 0) return;
    PlayRandomClip(impactSounds, myaudio.Get());
}

void playrandomsound::OnStart() {
    myaudio = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
    PlayRandomClip(Sounds, myaudio.Get());
}

ENGINE_REGISTER(ImpactAudio, engine::Behaviour) { r.Field("impactSounds", &ImpactAudio::impactSounds); }
ENGINE_REGISTER(playrandomsound, engine::Behaviour) { r.Field("Sounds", &playrandomsound::Sounds); }

}  // namespace game
