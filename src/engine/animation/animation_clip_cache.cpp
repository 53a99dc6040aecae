#include "engine/animation/animation_clip_cache.h"

#include <map>
#include <mutex>

#include "engine/animation/animation_clip_reader.h"
#include "engine/core/engine.h"
#include "engine/scenefile/scene_reader.h"

namespace engine {
namespace {

struct CacheEntry {
    std::shared_ptr<const AnimationClip> clip;
    uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
};

struct CacheState {
    std::mutex mutex;
    std::map<std::filesystem::path, CacheEntry> entries;
};

CacheState& Cache() {
    static CacheState cache;
    return cache;
}

}  // namespace

Result<std::shared_ptr<const AnimationClip>> AnimationClipCache::Load(const std::filesystem::path& file,
                                                                      const std::string& shownName) {
    std::error_code error;
    std::filesystem::path key = std::filesystem::weakly_canonical(file, error);
    if (error) key = std::filesystem::absolute(file, error).lexically_normal();
    const uintmax_t size = std::filesystem::file_size(key, error);
    const auto modified = error ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(key, error);
    const bool stamped = !error;

    CacheState& cache = Cache();
    std::lock_guard lock(cache.mutex);
    if (auto found = cache.entries.find(key); found != cache.entries.end()) {
        if (stamped && found->second.size == size && found->second.modified == modified) return found->second.clip;
        cache.entries.erase(found);
    }
    auto loaded = ReadAnimationClip(file, shownName);
    if (!loaded) return Error{loaded.ErrorText()};
    std::shared_ptr<const AnimationClip> clip = std::move(loaded.Value());
    if (stamped) cache.entries[key] = CacheEntry{clip, size, modified};
    return clip;
}

Result<std::shared_ptr<const AnimationClip>> AnimationClipCache::LoadAsset(const std::string& assetPath) {
    const std::filesystem::path& assets = Engine::Current().Settings().assetDirectory;
    if (std::string problem = CheckAssetPath(assets, assetPath); !problem.empty())
        return Error{"cannot load animation clip '" + assetPath + "': " + problem};
    return Load(assets / assetPath, assetPath);
}

void AnimationClipCache::Clear() {
    std::lock_guard lock(Cache().mutex);
    Cache().entries.clear();
}

size_t AnimationClipCache::Size() {
    std::lock_guard lock(Cache().mutex);
    return Cache().entries.size();
}

}  // namespace engine
