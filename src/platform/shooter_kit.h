#pragma once
// What the game may use of the shooter kit. The game includes this and nothing else
// from kit/.

#include "kit/damage/damage_handler.h"
#include "kit/damage/damage_info.h"
#include "kit/damage/health.h"
#include "kit/input/input_action.h"
#include "kit/input/input_bindings.h"
#include "kit/input/input_source.h"
#include "kit/input/kit_input.h"
#include "kit/player/player_camera.h"
#include "kit/settings/kit_settings.h"
#include "kit/player/first_person_controller.h"
#include "kit/player/head_bob.h"
#include "kit/player/player_character.h"
#include "kit/hud/hud.h"
#include "kit/hud/touch_controls.h"
