#pragma once
// Decoded assets by file, loaded once each: an entry is reused while the file keeps
// its size and modification time, and decoded again after it changed on disk.
// Failed loads are not kept.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "engine/core/result.h"

namespace engine {

template <typename T>
class FileCache {
public:
    /// The cached value of `file`, or `load(file)` (a Result of a shared pointer to T
    /// or of a T) kept for next time.
    template <typename Loader>
    Result<std::shared_ptr<const T>> Load(const std::filesystem::path& file, Loader&& load) {
        std::error_code error;
        std::filesystem::path key = std::filesystem::weakly_canonical(file, error);
        if (error) key = std::filesystem::absolute(file, error).lexically_normal();
        const uintmax_t size = std::filesystem::file_size(key, error);
        const auto modified = error ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(key, error);
        const bool stamped = !error;

        std::lock_guard lock(m_mutex);
        if (auto found = m_entries.find(key); found != m_entries.end()) {
            if (stamped && found->second.size == size && found->second.modified == modified) return found->second.value;
            m_entries.erase(found);
        }
        auto loaded = load(file);
        if (!loaded) return Error{loaded.ErrorText()};
        std::shared_ptr<const T> value = Share(std::move(loaded.Value()));
        if (stamped) m_entries[key] = Entry{value, size, modified};
        return value;
    }

    void Clear() {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

    size_t Size() {
        std::lock_guard lock(m_mutex);
        return m_entries.size();
    }

private:
    struct Entry {
        std::shared_ptr<const T> value;
        uintmax_t size = 0;
        std::filesystem::file_time_type modified{};
    };

    template <typename U>
    static std::shared_ptr<const T> Share(std::shared_ptr<U> value) {
        return value;
    }
    static std::shared_ptr<const T> Share(T value) { return std::make_shared<const T>(std::move(value)); }

    std::mutex m_mutex;
    std::map<std::filesystem::path, Entry> m_entries;
};

}  // namespace engine
