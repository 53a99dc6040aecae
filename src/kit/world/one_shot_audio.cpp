/*
 * Plays a clip once from a temporary scene object at a given position, and schedules that object's
 * destruction in the same call.
 */
#include "kit/world/one_shot_audio.h"

namespace kit {

engine::Transform& OneShotAudio::Play(const engine::AudioClipRef& clip, engine::Vec3 position, float lifetime,
                                      engine::SceneObject* parent) {
    engine::SceneObject& object =
        engine::SceneObject::Create(clip ? "One shot audio (" + clip->name + ")" : "One shot audio", parent);
    object.GetTransform().SetPosition(position);
    if (clip) {
        auto& source = object.AddComponent<engine::AudioSource>();
        source.clip = clip;
        source.spatialBlend = 1.0f;
        source.Play();
    }
    const float length = clip ? clip->Length() : 0.0f;
    // A positive lifetime wins over the clip's length; with neither, the delay is 0.
    engine::Destroy(object, lifetime > 0.0f ? lifetime : length);
    return object.GetTransform();
}

}  // namespace kit
