#pragma once
// The bot in a level: it looks at the world (soldiers, healing items, the navigation
// mesh, what lies under the crosshair) and plays it with the controls only. It walks
// the mesh's paths to the nearest soldier, stops where the ground between them is
// clear, turns onto the soldier's chest and fires while the aim ray is on it (when the
// ray keeps finding something else, it walks on); hurt, it fetches the nearest
// healing item first. A camera turret close enough to fire at it is shot first, the
// same way (one it cannot hit is left alone for a while). Where its feet stop moving it jumps and sidesteps for a moment.
//
// It only reads: no physics query of its own (those settle pending changes of the
// physics world, which would make a replay, which does not run the bot, part from the
// recording) and the navigation mesh only once the game has built it.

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
class SecureCam;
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
    bool Fight(BotControls& controls, kit::PlayerCamera& camera, game::AI_Enemy& soldier, engine::Vec3 feet,
               engine::Vec3 eye);
    /// The nearest living turret that can fire at the player now, unless it is behind cover.
    game::SecureCam* FiringTurret(engine::Vec3 feet) const;
    /// Turns onto `point` of `target` and fires while the aim ray is on it (`onTarget`);
    /// false when the aim keeps finding something else (the target is then blocked).
    bool Shoot(BotControls& controls, kit::PlayerCamera& camera, engine::SceneObject& target, engine::Vec3 point,
               bool onTarget, engine::Vec3 eye);
    void Walk(BotControls& controls, kit::PlayerCamera& camera, engine::Vec3 feet, engine::Vec3 goal);
    void TurnTowards(BotControls& controls, const kit::PlayerCamera& camera, engine::Vec3 eye, engine::Vec3 point,
                     float maxSpeed);
    /// A straight line on the navigation mesh from the feet to the soldier's.
    bool ClearGround(engine::Vec3 feet, const game::AI_Enemy& soldier) const;
    /// The soldier or turret was found behind cover a moment ago.
    bool Blocked(const engine::SceneObject& target) const;
    /// Degrees between the view and the direction to `point`.
    static float AimError(const kit::PlayerCamera& camera, engine::Vec3 eye, engine::Vec3 point);
    void KeepMoving(BotControls& controls, engine::Vec3 feet);

    BotRandom& m_random;
    std::vector<engine::Ref<game::AI_Enemy>> m_soldiers;
    std::vector<engine::Ref<engine::SceneObject>> m_items;
    std::vector<engine::Ref<game::SecureCam>> m_turrets;
    engine::Ref<engine::SceneObject> m_blocked;
    double m_blockedUntil = -1.0;
    double m_coveredSince = -1.0;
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
