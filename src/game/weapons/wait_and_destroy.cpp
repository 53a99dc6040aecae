/*
 * Registers waitAndDestroy and its waitTime field with the engine.
 */
#include "game/weapons/wait_and_destroy.h"

namespace game {
ENGINE_REGISTER(waitAndDestroy, engine::Behaviour) { r.Field("waitTime", &waitAndDestroy::waitTime); }
}  // namespace game
