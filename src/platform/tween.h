#pragma once
// What the game may use of the tween service.

#include "tween/ease.h"
#include "tween/tween.h"
