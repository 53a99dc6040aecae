#include "engine/render/blob_shadow.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/math/rotation.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/texture.h"
#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {

ENGINE_REGISTER(BlobShadow, engine::Behaviour) {
    r.Field("radius", &BlobShadow::radius);
    r.Field("strength", &BlobShadow::strength);
    r.Field("maxHeight", &BlobShadow::maxHeight);
    r.Field("rayStart", &BlobShadow::rayStart);
    r.Property("groundMask", &BlobShadow::SetGroundLayers);
}

namespace {

constexpr float kLift = 0.03f;  // above the ground, so the disc never sinks into it
constexpr int kStillRecastFrames = 8;  // an object standing still casts again this often
// An object that moved less than this (metres, across the ground) since the last cast
// lays its disc on that cast's ground plane until kStillRecastFrames have passed: a
// walker casts every few frames rather than every frame.
constexpr float kRecastStep = 0.25f;
// Planes steeper than this (the up part of their normal) are cast for every frame.
constexpr float kMinGroundUp = 0.5f;

/// White with alpha falling smoothly from the middle to nothing at the rim.
std::shared_ptr<const Texture> DiscTexture() {
    static const std::shared_ptr<const Texture> disc = [] {
        constexpr int kSide = 32;
        std::vector<uint8_t> rgba(kSide * kSide * 4, 255);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const float dx = (x + 0.5f) / kSide * 2.0f - 1.0f, dy = (y + 0.5f) / kSide * 2.0f - 1.0f;
                const float t = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                rgba[(y * kSide + x) * 4 + 3] = static_cast<uint8_t>(std::lround(255.0f * t * t * (3.0f - 2.0f * t)));
            }
        return std::make_shared<const Texture>(kSide, kSide, std::move(rgba), "blob shadow");
    }();
    return disc;
}

}  // namespace

void BlobShadow::OnCreate() {
    constexpr const char* kDiscName = "Blob Shadow";
    // A copy of a live object brings its disc along: use it rather than add a second.
    if (SceneObject* copied = Owner().FindChild(kDiscName)) {
        m_disc = copied;
        return;
    }
    SceneObject& disc = SceneObject::Create(kDiscName, &Owner());
    disc.layer = Owner().layer;
    disc.AddComponent<MeshFilter>().SetSharedMesh(BuiltinMesh("Quad"));
    MeshRenderer& renderer = disc.AddComponent<MeshRenderer>();
    renderer.SetTexture(TextureRef(DiscTexture()));
    renderer.SetUnlit(true);
    renderer.SetColor({0.0f, 0.0f, 0.0f, strength});
    disc.SetActive(false);
    m_disc = &disc;
}

void BlobShadow::OnAfterFrame() {
    SceneObject* disc = m_disc.Get();
    if (!disc) return;
    const Transform& owner = GetTransform();
    const Vec3 position = owner.Position();
    const Quat rotation = owner.Rotation();
    ++m_framesSinceCast;
    const bool still = position == m_placedPosition && rotation == m_placedRotation;
    if (still && m_framesSinceCast < kStillRecastFrames) return;
    m_placedPosition = position;
    m_placedRotation = rotation;
    const Vec3 origin = position + kVecUp * rayStart;
    Ground ground;
    if (!OnLastGround(origin, ground)) {
        ground = Cast(origin);
        m_lastGround = ground;
        m_castOrigin = origin;
        m_framesSinceCast = 0;
    }
    Lay(*disc, ground);
}

bool BlobShadow::OnLastGround(const Vec3& origin, Ground& ground) const {
    if (!m_lastGround.found || m_lastGround.normal.y < kMinGroundUp || m_framesSinceCast >= kStillRecastFrames)
        return false;
    const Vec3 step = origin - m_castOrigin;
    if (step.x * step.x + step.z * step.z > kRecastStep * kRecastStep) return false;
    // Down from the origin to the plane through the last hit.
    const float drop = glm::dot(origin - m_lastGround.point, m_lastGround.normal) / m_lastGround.normal.y;
    if (drop < 0.0f || drop > maxHeight + rayStart) return false;
    ground = {true, origin - kVecUp * drop, m_lastGround.normal, drop};
    return true;
}

BlobShadow::Ground BlobShadow::Cast(const Vec3& origin) const {
    RaycastHit hit;
    // Its own colliders are not the ground it stands on.
    PhysicsWorld* world = PhysicsWorld::Current();
    if (!world || !world->Raycast(origin, -kVecUp, maxHeight + rayStart, groundMask, hit, &Owner())) return {};
    return {true, hit.point, hit.normal, hit.distance};
}

void BlobShadow::Lay(SceneObject& disc, const Ground& ground) {
    const float height = ground.found ? ground.distance - rayStart : maxHeight;
    const float fade = 1.0f - std::clamp(height / std::max(maxHeight, 1e-3f), 0.0f, 1.0f);
    if (fade <= 0.0f) {
        disc.SetActive(false);
        return;
    }
    disc.SetActive(true);
    Transform& transform = disc.GetTransform();
    // The quad faces -z: turn that face up along the ground's normal.
    transform.SetPositionAndRotation(ground.point + ground.normal * kLift,
                                     FromToRotation(Vec3(0, 0, -1), ground.normal));
    const float size = radius * 2.0f * (0.7f + 0.3f * fade);
    transform.SetLocalScale(Vec3(size, size, 1.0f) / Owner().GetTransform().LossyScale());
    disc.GetComponent<MeshRenderer>()->Material().color.a = strength * fade;
}

void BlobShadow::OnDisable() {
    if (SceneObject* disc = m_disc.Get()) disc->SetActive(false);
    // Cast afresh when enabled again.
    m_placedRotation = Quat(0.0f, 0.0f, 0.0f, 0.0f);
    m_lastGround.found = false;
}

}  // namespace engine
