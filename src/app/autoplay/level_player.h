#pragma once
// The bot in a level: it looks at the world (soldiers, healing items, the navigation
// mesh, what lies under the crosshair) and plays it with the controls only. It walks
// the mesh's paths to the nearest soldier, stops where it has a clear line of fire,
// turns onto the soldier's chest and fires while the aim ray is on it; hurt, it
// fetches the nearest healing item first. Where its feet stop moving it jumps and
// sidesteps for a moment.

#include <optional>
#include <vector>

#include "app/autoplay/bot_controls.h"
#include "app/autoplay/bot_random.h"
#include "engine/core/engine_object.h"
#include "engine/math/types.h"
#include "engine/navigation/nav_mesh.h"

namespace engine {
class SceneObject;
}
namespace game {
class AI_Enemy;
}
namespace kit {
class PlayerCamera;
}

namespace app::autoplay {

class LevelPlayer {
public:
    explicit LevelPlayer(BotRandom& random) : m_random(random) {}

    /// Forgets the last level's picture of the world.
    void Begin();
    /// Decides the controls of the next frame from the world as it stands.
    void Step(BotControls& controls);

private:
    struct Target {
        engine::Ref<engine::SceneObject> object;
        bool item = false;
    };

    void LookAround();
    void ChooseTarget(engine::Vec3 feet, engine::Vec3 eye, float healthShare);
    bool Fight(BotControls& controls, kit::PlayerCamera& camera, game::AI_Enemy& soldier, engine::Vec3 eye);
    void Walk(BotControls& controls, kit::PlayerCamera& camera, engine::Vec3 feet, engine::Vec3 goal);
    void TurnTowards(BotControls& controls, const kit::PlayerCamera& camera, engine::Vec3 eye, engine::Vec3 point,
                     float maxStep);
    bool LineOfFire(engine::Vec3 eye, engine::Vec3 point, const game::AI_Enemy& soldier) const;
    void KeepMoving(BotControls& controls, engine::Vec3 feet);

    BotRandom& m_random;
    std::vector<engine::Ref<game::AI_Enemy>> m_soldiers;
    std::vector<engine::Ref<engine::SceneObject>> m_items;
    uint32_t m_aimMask = ~0u;
    Target m_target;
    double m_lookedAt = -1.0;
    double m_chosenAt = -1.0;
    engine::NavPath m_path;
    double m_pathAt = -1.0;
    engine::Vec3 m_pathGoal{0.0f};
    bool m_pressFire = false;
    // Stuck feet: where they were last checked, and a sidestep under way.
    engine::Vec3 m_checkedFeet{0.0f};
    double m_checkedAt = -1.0;
    double m_sidestepUntil = -1.0;
    bool m_sidestepLeft = false;
    bool m_walking = false;
};

}  // namespace app::autoplay
