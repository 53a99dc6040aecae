/*
 * Registers NpcCharacter with the engine as a behaviour without fields.
 */
#include "kit/weapons/character.h"

namespace kit {
ENGINE_REGISTER(NpcCharacter, engine::Behaviour) {}
}  // namespace kit
