#include "game/weapons/hit_effect.h"

#include <algorithm>

namespace game {
namespace {

constexpr float kSurfaceOffset = 0.0003f;
constexpr float kSpinRange = 180.0f;

constexpr const char* kAnchorName = "HitMarks";

// What a mark is parented to on the hit object: a child that undoes the object's own
// scale. A spun mark right under a non-uniformly scaled wall would be skewed into a
// streak; under the anchor it keeps its shape and still moves and goes with the wall.
engine::SceneObject& MarkAnchor(engine::SceneObject& hitObject) {
    const engine::Vec3 scale = hitObject.GetTransform().LocalScale();
    if (scale.x == scale.y && scale.y == scale.z) return hitObject;
    if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) return hitObject;
    if (engine::SceneObject* anchor = hitObject.FindChild(kAnchorName)) return *anchor;
    engine::SceneObject& anchor = engine::SceneObject::Create(kAnchorName, &hitObject);
    anchor.GetTransform().SetLocalScale(engine::Vec3(1.0f) / scale);
    return anchor;
}

float StartLifetime(const engine::TemplateRef& particle) {
    const auto* system = particle ? particle->Root().GetComponentInChildren<engine::ParticleSystem>(true) : nullptr;
    return system ? system->startLifetime : 0.0f;
}

}  // namespace

void HitEffect::SpawnHitEffect(const engine::TemplateRef& effectTemplate, const engine::RaycastHit& hit,
                               bool showTexture) {
    if (!hit.collider || hit.collider->isTrigger) return;
    const HitEffect* source = effectTemplate ? effectTemplate->Root().GetComponent<HitEffect>() : nullptr;
    if (!source) {
        engine::Log::Error("ERROR: Decal Object is not setup!");
        return;
    }
    const SurfaceData* chosen = &source->generic;
    const int surfaceIndex = kit::SurfaceDetector::GetSurfaceIndex(hit);
    for (const SurfaceData& surface : source->surfaces)
        if (surface.index == surfaceIndex) {
            chosen = &surface;
            break;
        }
    // Copies of what was chosen: the template's entries must not be read after the copy.
    const SurfaceData look = *chosen;
    const engine::Vec3 position = hit.point + hit.normal * kSurfaceOffset;
    const engine::Quat rotation = engine::FromToRotation(engine::kVecForward, hit.normal);
    // Made in place under the hit object (and their parts under the mark) rather than
    // moved there: a moved object makes every ordered list of the engine sort again,
    // which with a few hundred soldiers firing cost more than the marks themselves.
    engine::SceneObject& copy =
        engine::Instantiate(*effectTemplate.Get(), position, rotation, &MarkAnchor(hit.collider->Owner()));
    if (auto* effect = copy.GetComponent<HitEffect>())
        effect->Configure(showTexture ? look.hitTexture : engine::TextureRef{}, look.hitSound, look.hitParticle);
}

void HitEffect::Configure(const engine::TextureRef& texture, const engine::AudioClipRef& sound,
                          const engine::TemplateRef& particle) {
    GetTransform().Rotate({0.0f, 0.0f, engine::Random::Range(-kSpinRange, kSpinRange)});
    kit::OneShotAudio::Play(sound, GetTransform().Position(), 0.0f, &Owner());
    if (particle) PlayParticle(particle);
    if (texture) PickFrame();
    if (!texture) {
        const float soundLength = sound ? sound->Length() : 0.0f;
        if (particle && sound)
            lifetime = std::max(soundLength, StartLifetime(particle));
        else if (particle)
            lifetime = StartLifetime(particle);
        else if (sound)
            lifetime = soundLength;
    }
    StartRoutine(RemoveDecal(texture), "RemoveDecal");
}

void HitEffect::PlayParticle(const engine::TemplateRef& particle) {
    engine::Transform& transform = GetTransform();
    engine::SceneObject& burst = engine::Instantiate(*particle.Get(), transform.Position(), transform.Rotation(), &Owner());
    if (auto* system = burst.GetComponentInChildren<engine::ParticleSystem>(true)) {
        system->looping = false;
        system->playOnCreate = false;
        system->simulationSpeed = engine::Time::TimeScale();
        system->Stop(engine::ParticleSystem::StopMode::StopEmittingAndClear);
        system->Play();
    }
    engine::Destroy(burst, StartLifetime(particle));
}

void HitEffect::PickFrame() {
    auto* filter = GetComponent<engine::MeshFilter>();
    if (!filter || !filter->SharedMesh() || framesX <= 0 || framesY <= 0) return;
    const int frame = engine::Random::Range(0, framesX * framesY);
    const float column = static_cast<float>(frame % framesX);
    const float row = static_cast<float>(frame / framesX);
    engine::Mesh& mesh = filter->Mesh();
    engine::MeshData data = mesh.Data();
    if (data.uvs.size() != 4) return;
    // Each vertex keeps its corner of the sheet frame: the quad's own coordinates are
    // its corners, (0, 0) to (1, 1).
    for (engine::Vec2& uv : data.uvs) {
        const engine::Vec2 corner{uv.x > 0.5f ? 1.0f : 0.0f, uv.y > 0.5f ? 1.0f : 0.0f};
        uv = {(column + corner.x) / static_cast<float>(framesX), (row + corner.y) / static_cast<float>(framesY)};
    }
    (void)mesh.SetData(std::move(data));
}

engine::Routine HitEffect::RemoveDecal(engine::TextureRef texture) {
    auto* renderer = GetComponent<engine::MeshRenderer>();
    engine::Material* material = renderer ? &renderer->Material() : nullptr;
    if (material) {
        if (texture)
            material->mainTexture = texture;
        else
            material->color = engine::Color(0.0f, 0.0f, 0.0f, 0.0f);
    }
    float elapsed = 0.0f;
    while (elapsed < lifetime) {
        elapsed += engine::Time::DeltaTime();
        co_await engine::NextFrame();
    }
    if (texture && material) {
        // The renderer lives as long as this routine: both go with the effect's object.
        engine::Color color = material->color;
        while (color.a > 0.0f) {
            color.a -= engine::Time::SmoothDeltaTime();
            material->color = color;
            co_await engine::NextFrame();
        }
    }
    engine::Destroy(Owner());
}

void HitEffect::OnDisable() {
    StopRoutine("RemoveDecal");
    engine::Destroy(Owner());
}

}  // namespace game

namespace engine {
template <>
struct FieldCodec<game::HitEffect::SurfaceData> {
    static FieldStatus Read(const FieldValue& value, game::HitEffect::SurfaceData& out, FieldReadContext& ctx) {
        const RecordReader record(value, ctx);
        game::HitEffect::SurfaceData read;
        if (auto error = record.Check({"name", "index", "hitTexture", "hitSound", "hitParticle"}, "a surface entry"))
            return error;
        if (auto error = record.Member("name", read.name)) return error;
        if (auto error = record.Member("index", read.index)) return error;
        if (auto error = record.Member("hitTexture", read.hitTexture)) return error;
        if (auto error = record.Member("hitSound", read.hitSound)) return error;
        if (auto error = record.Member("hitParticle", read.hitParticle)) return error;
        out = std::move(read);
        return {};
    }
};
}  // namespace engine

namespace game {
[[maybe_unused]] static const bool kHitEffectsInstalled = kit::HitEffects::Install(&HitEffect::SpawnHitEffect);

ENGINE_REGISTER(HitEffect, engine::Behaviour) {
    r.Field("lifetime", &HitEffect::lifetime);
    r.Field("framesX", &HitEffect::framesX);
    r.Field("framesY", &HitEffect::framesY);
    r.Field("generic", &HitEffect::generic);
    r.Field("surfaces", &HitEffect::surfaces);
    r.Field("mainFo", &HitEffect::mainFo);
    r.Field("surfacesFo", &HitEffect::surfacesFo);
}
}  // namespace game
