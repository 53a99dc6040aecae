#pragma once
// How the game keeps values in the preference store: 32-bit integers; flags as 1
// and 0, true exactly when the stored value is 1; numbered keys as the key text
// followed by the decimal number ("LEVEL1").

#include <string>
#include <string_view>

#include "platform/engine.h"

namespace game {

inline std::string NumberedKey(std::string_view key, int number) { return std::string(key) + std::to_string(number); }

inline bool ReadFlag(std::string_view key) { return engine::Preferences::GetInt(key) == 1; }

inline void WriteFlag(std::string_view key, bool value) { engine::Preferences::SetInt(key, value ? 1 : 0); }

}  // namespace game
