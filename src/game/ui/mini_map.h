#pragma once
// A small top-down map in a corner of the gameplay overlay: the player at the centre,
// facing up, and a dot for each soldier (objects tagged "Enemy") within `range`
// metres. Dots are made once, when the map is created; the list of soldiers is
// refreshed a few times a second, so a frame only moves dots.

#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace game {

class MiniMap : public engine::Behaviour {
public:
    /// Metres from the centre to the map's edge.
    float range = 40.0f;
    /// Dots at most (soldiers beyond them are not drawn).
    int maxMarkers = 24;
    /// Seconds between refreshes of the soldier list.
    float refreshInterval = 0.25f;
    engine::Color enemyColor{0.95f, 0.2f, 0.15f, 1.0f};
    /// Optional sprites of the dots (paths under the assets).
    std::string enemySprite;
    std::string playerSprite;
    float markerSize = 12.0f;

    /// Where a world offset from the player lands on the map, in canvas units from its
    /// centre, for a player facing `forward` and a map `halfSize` wide; nullopt when
    /// beyond the range.
    static std::optional<engine::Vec2> MapPoint(engine::Vec3 offset, engine::Vec3 forward, float range, float halfSize);
    /// Dots shown in the last frame.
    int ShownMarkers() const { return m_shown; }

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnFrame() override;

private:
    void Refresh();
    engine::RectTransform& MakeDot(const char* name, const std::string& sprite, engine::Color color, float size);

    std::vector<engine::Ref<engine::SceneObject>> m_enemies;
    std::vector<engine::Ref<engine::RectTransform>> m_dots;
    engine::Ref<engine::SceneObject> m_player;
    double m_nextRefresh = 0.0;
    int m_shown = 0;
};

}  // namespace game
