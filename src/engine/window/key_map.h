#pragma once
// SDL scancodes to engine keys. Scancodes name the key's place on the keyboard,
// not its label, so movement on W A S D stays under the same fingers on every
// layout.

#include <optional>

#include <SDL_scancode.h>

#include "engine/core/input.h"

namespace engine {

/// The engine key at `scancode`, or nothing for keys the engine does not know.
std::optional<Key> KeyFromScancode(SDL_Scancode scancode);

}  // namespace engine
