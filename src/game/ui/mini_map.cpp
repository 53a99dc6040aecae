/*
 * Draws nearby enemies as dots around a fixed player dot. Creation makes a pool of hidden dots; a
 * timed refresh collects the player and up to that many enemies, and each frame pairs dot i with
 * enemy i. MapPoint decides where a dot goes and whether it shows. Searching by tag happens only
 * in the refresh, so a new enemy can wait up to one interval for its dot.
 */
#include "game/ui/mini_map.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

constexpr const char* kEnemyTag = "Enemy";
constexpr const char* kPlayerTag = "Player";

}  // namespace

std::optional<engine::Vec2> MiniMap::MapPoint(engine::Vec3 offset, engine::Vec3 forward, float range, float halfSize) {
    // Written as a negated test so that NaN is refused along with zero and negative ranges; the
    // range is a divisor further down.
    if (!(range > 0.0f)) return std::nullopt;
    const engine::Vec2 flat{offset.x, offset.z};
    // Height is ignored, and the limit is a circle: a dot never lands in the corners of a square
    // map.
    if (glm::length(flat) > range) return std::nullopt;
    // Turn the world so the player's heading points up the map.
    const float yaw = std::atan2(forward.x, forward.z);
    // For a player facing +x, yaw is 90 degrees, so c = 0 and s = 1. An enemy 10 ahead at (10, 0)
    // turns to (0, 10), and with range 40 and half size 100 it lands 25 units above the centre.
    const float c = std::cos(yaw), s = std::sin(yaw);
    const engine::Vec2 turned{flat.x * c - flat.y * s, flat.x * s + flat.y * c};
    return turned * (halfSize / range);
}

engine::RectTransform& MiniMap::MakeDot(const char* name, const std::string& sprite, engine::Color color, float size) {
    engine::SceneObject& dot = engine::SceneObject::Create(name, &Owner());
    auto& rect = dot.AddComponent<engine::RectTransform>();
    rect.sizeDelta = {size, size};
    auto& image = dot.AddComponent<engine::Image>();
    image.sprite = sprite;
    image.color = color;
    // Dots must not catch clicks meant for controls beneath them.
    image.raycastTarget = false;
    return rect;
}

void MiniMap::OnCreate() {
    for (int i = 0; i < maxMarkers; ++i) {
        engine::RectTransform& rect = MakeDot("Enemy", enemySprite, enemyColor, markerSize);
        rect.Owner().SetActive(false);
        m_dots.emplace_back(rect);
    }
    // This dot is not kept in the pool: the map turns around the player, so it is never moved or
    // hidden here.
    MakeDot("Player", playerSprite, engine::Color{1.0f}, markerSize * 1.6f);
    // A negative marker count would become a huge size when converted, so it is raised to 0.
    m_enemies.reserve(static_cast<size_t>(std::max(maxMarkers, 0)));
}

// A time of 0 makes the next frame refresh at once instead of waiting out an old interval.
void MiniMap::OnActivate() { m_nextRefresh = 0.0; }

void MiniMap::Refresh() {
    m_player = engine::SceneObject::FindWithTag(kPlayerTag);
    m_enemies.clear();
    for (engine::SceneObject* enemy : engine::SceneObject::FindAllWithTag(kEnemyTag)) {
        if (static_cast<int>(m_enemies.size()) >= maxMarkers) break;
        m_enemies.emplace_back(enemy);
    }
}

void MiniMap::OnFrame() {
    // Unscaled time keeps the refresh running while game time is frozen or slowed.
    if (engine::Time::UnscaledTime() >= m_nextRefresh) {
        Refresh();
        m_nextRefresh = engine::Time::UnscaledTime() + refreshInterval;
    }
    const engine::SceneObject* player = m_player.Get();
    const engine::RectTransform* frame = GetComponent<engine::RectTransform>();
    const float halfSize = frame ? std::min(frame->sizeDelta.x, frame->sizeDelta.y) * 0.5f : 100.0f;
    m_shown = 0;
    for (size_t i = 0; i < m_dots.size(); ++i) {
        engine::RectTransform* dot = m_dots[i].Get();
        if (!dot) continue;
        // A dot with no enemy left in its slot gets no point and is hidden below.
        const engine::SceneObject* enemy = i < m_enemies.size() ? m_enemies[i].Get() : nullptr;
        std::optional<engine::Vec2> point;
        if (enemy && player && enemy->ActiveInHierarchy()) {
            const engine::Transform& from = player->GetTransform();
            point = MapPoint(enemy->GetTransform().Position() - from.Position(), from.Forward(), range, halfSize);
        }
        if (point) {
            dot->anchoredPosition = *point;
            ++m_shown;
        }
        // The active state is set only when it differs from what is wanted, so an unchanged dot
        // costs no switch.
        if (dot->Owner().ActiveSelf() != point.has_value()) dot->Owner().SetActive(point.has_value());
    }
}

ENGINE_REGISTER(MiniMap, engine::Behaviour) {
    r.Field("range", &MiniMap::range)
        .Field("maxMarkers", &MiniMap::maxMarkers)
        .Field("refreshInterval", &MiniMap::refreshInterval)
        .Field("enemyColor", &MiniMap::enemyColor)
        .Field("enemySprite", &MiniMap::enemySprite)
        .Field("playerSprite", &MiniMap::playerSprite)
        .Field("markerSize", &MiniMap::markerSize);
}

}  // namespace game
