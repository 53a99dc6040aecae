#include "engine/render/camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/render/screen.h"
#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {

ENGINE_REGISTER(Camera, engine::Component) {
    r.Field("fieldOfView", &Camera::fieldOfView);
    r.Field("depth", &Camera::depth);
    r.Property("cullingMask", &Camera::SetCullingLayers);
    r.Field("nearClip", &Camera::nearClip);
    r.Field("farClip", &Camera::farClip);
    r.Field("clearDepthOnly", &Camera::clearDepthOnly);
}

Camera* Camera::Main() {
    // Only the listed cameras are looked at: a handful, whatever the size of the scene.
    Engine* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    return engine->Lists().Of<Camera>().FindFirst(
        [](const Camera& camera) { return !camera.IsPendingDestroy() && camera.Owner().tag == "MainCamera"; });
}

Mat4 Camera::ViewMatrix() const {
    const Transform& transform = GetTransform();
    const Vec3 eye = transform.Position();
    const Quat rotation = transform.Rotation();
    return glm::lookAtLH(eye, eye + rotation * kVecForward, rotation * kVecUp);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    // Degenerate settings from scene data are clamped rather than producing NaNs.
    const float fov = std::clamp(fieldOfView, 1e-3f, 179.0f);
    const float nearPlane = std::max(nearClip, 1e-4f);
    const float farPlane = std::max(farClip, nearPlane * 1.001f);
    return glm::perspectiveLH_NO(glm::radians(fov), aspect > 0.0f ? aspect : 1.0f, nearPlane, farPlane);
}

Mat4 Camera::ViewProjectionMatrix() const { return ProjectionMatrix(Screen::Aspect()) * ViewMatrix(); }

Ray Camera::ViewportPointToRay(Vec2 viewportPoint) const {
    const Mat4 inverse = glm::inverse(ViewProjectionMatrix());
    const Vec2 ndc = viewportPoint * 2.0f - 1.0f;
    Vec4 nearPoint = inverse * Vec4(ndc, -1.0f, 1.0f);
    Vec4 farPoint = inverse * Vec4(ndc, 1.0f, 1.0f);
    const Vec3 origin = Vec3(nearPoint) / nearPoint.w;
    const Vec3 direction = glm::normalize(Vec3(farPoint) / farPoint.w - origin);
    return {origin, direction};
}

Ray Camera::ScreenPointToRay(Vec2 pixel) const {
    const Vec2 size(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    return ViewportPointToRay({pixel.x / size.x, 1.0f - pixel.y / size.y});
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec4 view = ViewMatrix() * Vec4(world, 1.0f);
    const Vec4 clip = ProjectionMatrix(Screen::Aspect()) * view;
    const Vec2 ndc = clip.w != 0.0f ? Vec2(clip) / clip.w : Vec2(0.0f);
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(Screen::Width()),
            (0.5f - ndc.y * 0.5f) * static_cast<float>(Screen::Height()), view.z};
}

void Camera::OnListed(ComponentLists& lists, bool listed) { m_listed.Set(lists.Of<Camera>(), *this, listed); }

}  // namespace engine
