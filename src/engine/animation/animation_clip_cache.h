#pragma once
// Clip files read once per process, by resolved path. A file changed on disk (other
// size or modification time) is read again; failures are not kept.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/animation/animation_clip.h"
#include "engine/core/result.h"

namespace engine {

class AnimationClipCache {
public:
    /// The clip in `file`; `shownName` names the file in errors (empty: the path).
    static Result<std::shared_ptr<const AnimationClip>> Load(const std::filesystem::path& file,
                                                             const std::string& shownName = {});
    /// A clip by its path under the current engine's assets ("anim/Recoil.json"),
    /// checked like scene data: relative, inside the assets, an existing file.
    static Result<std::shared_ptr<const AnimationClip>> LoadAsset(const std::string& assetPath);
    static void Clear();
    static size_t Size();
};

}  // namespace engine
