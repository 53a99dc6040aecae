#pragma once
// The preference store: 32-bit integers by string key. A file store keeps them in an SQLite
// database in write-ahead-log mode. Reads come from an in-memory copy loaded at open; each
// write updates the copy and the file, inside one transaction per frame that Commit() ends,
// so a crash loses at most the frame in progress.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class PreferenceStore {
public:
    /// Opens the store at `file`, creating it and its parent directories when missing.
    /// Never fails. A store that can be read but not written (the file or its folder is
    /// read-only) is read and left untouched: its values are in play, changes stay in
    /// memory (InMemoryOnly()), with one warning. A file SQLite cannot read as a preference
    /// store is damaged: logged, moved aside as `<file>.damaged-<yyyymmdd>-<hhmmss>` (with
    /// its -wal/-shm files) and replaced by a fresh one; when no file can be made at all the
    /// store lives in memory only, which is logged as well.
    static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& file);
    /// A store without a file: values live as long as the store.
    static std::unique_ptr<PreferenceStore> InMemory();

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    /// Commits the open transaction and closes the file; stops being the current store of
    /// the Preferences facade.
    ~PreferenceStore();

    /// The value stored under `key`, or `defaultValue` when there is none. No file access.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    /// Stores `value` under `key`; durable once the frame's Commit() has run.
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    /// Removes `key`; an absent key is ignored.
    void DeleteKey(std::string_view key);
    /// Removes every key.
    void DeleteAll();
    /// Ends the frame's transaction, if one is open. A save that fails is logged once; the
    /// values stay readable and the save is retried on the next frame that writes, and at
    /// close.
    void Commit();

    /// Every key and value, sorted by key (a recorded run starts its replay from these).
    std::map<std::string, int> Snapshot() const;

    /// True when nothing is kept beyond the store's life (InMemory(), or no usable file).
    bool InMemoryOnly() const;
    /// The file behind the store; empty when InMemoryOnly().
    const std::filesystem::path& Path() const;

private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    using ValueMap = std::unordered_map<std::string, int, KeyHash, std::equal_to<>>;
    struct Connection;

    PreferenceStore();

    ValueMap m_values;
    std::unique_ptr<Connection> m_connection;  // null when in memory only
    std::filesystem::path m_path;
};

}  // namespace engine
