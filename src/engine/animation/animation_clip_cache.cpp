/*
 * Hands out shared, read-only clips from one cache for the whole process; LoadAsset checks and
 * resolves an asset path, then goes through Load.
 */
#include "engine/animation/animation_clip_cache.h"


#include "engine/animation/animation_clip_reader.h"
#include "engine/core/engine.h"
#include "engine/core/file_cache.h"
#include "engine/scenefile/scene_reader.h"

namespace engine {
namespace {

FileCache<AnimationClip>& Cache() {
    // Built on first use, so it does not depend on the order in which static objects are
    // initialized.
    static FileCache<AnimationClip> cache;
    return cache;
}

}  // namespace

Result<std::shared_ptr<const AnimationClip>> AnimationClipCache::Load(const std::filesystem::path& file,
                                                                      const std::string& shownName) {
    return Cache().Load(file, [&shownName](const std::filesystem::path& path) { return ReadAnimationClip(path, shownName); });
}

Result<std::shared_ptr<const AnimationClip>> AnimationClipCache::LoadAsset(const std::string& assetPath) {
    const std::filesystem::path& assets = Engine::Current().Settings().assetDirectory;
    // Must come before the join below: joining an absolute path would drop the assets directory
    // altogether.
    if (std::string problem = CheckAssetPath(assets, assetPath); !problem.empty())
        return Error{"cannot load animation clip '" + assetPath + "': " + problem};
    return Load(assets / assetPath, assetPath);
}

void AnimationClipCache::Clear() { Cache().Clear(); }

size_t AnimationClipCache::Size() { return Cache().Size(); }

}  // namespace engine
