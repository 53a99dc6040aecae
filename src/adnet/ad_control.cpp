/*
 * Registers AdControl with the engine as a kind of Selectable.
 */
#include "adnet/ad_control.h"

#include "engine/scene/registration.h"

namespace adnet {

ENGINE_REGISTER(AdControl, engine::Selectable) {}

}  // namespace adnet
