/*
 * Casts one ray per frame and lets the first object hit decide whether the follow distance eases
 * in, eases out or stays. Both directions share one smoothing velocity, and the point stored while
 * blocked decides when easing out may begin.
 */
#include "game/visual/veiw_tester.h"

namespace game {
namespace {

constexpr float kLookRange = 500.0f;
// The ray looks slightly upward, over the ground at the player's feet.
constexpr engine::Vec3 kLift{0.0f, 0.1f, 0.0f};

}  // namespace

void VeiwTester::OnCreate() { FollowBehavoiur = GetComponent<SmoothFollowCamera>(); }

// Only something drawn by a mesh, or named as terrain, counts as blocking. At the minimum distance
// this turns false, so interruptedPoint is no longer updated there.
bool VeiwTester::Blocks(const engine::SceneObject& hit, const SmoothFollowCamera& follow) const {
    return hit.tag != objectTagToSee && follow.distance > minimumDistance &&
           (hit.GetComponent<engine::MeshRenderer>() || hit.name.find("Terrain") != std::string::npos);
}

// One line per object newly in view, not one per frame: the log stays readable and
// the frame does not build text.
void VeiwTester::Report(engine::SceneObject& hit) {
    // Only the latest hit is remembered, so a view alternating between two objects logs at each
    // change.
    if (m_reported.Get() == &hit) return;
    m_reported = hit;
    engine::Log::Info(hit.tag + " **** " + hit.name);
}

void VeiwTester::OnFrame() {
    SmoothFollowCamera* follow = FollowBehavoiur.Get();
    if (!follow) return;
    const engine::Transform& self = GetTransform();
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(self.Position(), glm::normalize(self.Forward() + kLift), hit, kLookRange) ||
        !hit.object)
        return;
    Report(*hit.object);

    const float deltaTime = engine::Time::DeltaTime();
    if (Blocks(*hit.object, *follow)) {
        interruptedPoint = hit.point;
        follow->distance = engine::SmoothDamp(follow->distance, minimumDistance, velocity, smoothTime, deltaTime);
    } else if (hit.object->tag == objectTagToSee && follow->distance < maximumDistance &&
               glm::distance(self.Position(), interruptedPoint) > maximumDistance - minimumDistance) {
        // With the defaults the camera must be more than 6.5 - 2 = 4.5 units from the blocked
        // point, which keeps it from swinging straight back.
        follow->distance = engine::SmoothDamp(follow->distance, maximumDistance, velocity, smoothTime, deltaTime);
    }
}

ENGINE_REGISTER(VeiwTester, engine::Behaviour) {
    r.Field("objectTagToSee", &VeiwTester::objectTagToSee)
        .Field("minimumDistance", &VeiwTester::minimumDistance)
        .Field("maximumDistance", &VeiwTester::maximumDistance)
        .Field("smoothTime", &VeiwTester::smoothTime)
        .Field("velocity", &VeiwTester::velocity);
}

}  // namespace game
