#pragma once
// Reads animation clips from JSON files under the assets:
//
//   {"name": "Recoil", "length": 0.2, "wrap": "once",
//    "curves": [{"path": "Weapon", "property": "position", "interpolation": "smooth",
//                "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 0.05, "v": [0, 0, -0.1]}]}]}
//
// "name" defaults to the file's stem, "length" to the time of the last key, "wrap"
// (once, loop, pingPong, clampForever) to once, "interpolation" (linear, smooth) to
// linear. "property" is position, rotation or scale; rotation keys hold Euler degrees
// [x, y, z] or a quaternion [x, y, z, w]. Key times must not decrease.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/animation/animation_clip.h"
#include "engine/core/result.h"

namespace engine {

/// Reads a clip file. A file with any fault is refused; the error has one line per
/// fault, "<shownName>: <JSON pointer>: <message>" (`shownName` empty: the path).
Result<std::shared_ptr<AnimationClip>> ReadAnimationClip(const std::filesystem::path& file,
                                                         const std::string& shownName = {});

/// Reads clip JSON held in memory; `shownName` names it in errors and, by its stem,
/// names a clip whose JSON has no "name".
Result<std::shared_ptr<AnimationClip>> ParseAnimationClip(const std::string& text, const std::string& shownName);

}  // namespace engine
