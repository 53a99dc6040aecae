#pragma once
// The static facade game code uses for preferences: every call goes to the current store,
// which the engine sets for its life.

#include <string_view>

namespace engine {

class PreferenceStore;

class Preferences {
public:
    /// Makes `store` the current store (null: none). The store is not owned; a store that
    /// is destroyed stops being current by itself.
    static void Use(PreferenceStore* store);
    /// The current store, or null.
    static PreferenceStore* Current();

    /// The value under `key`; `defaultValue` when absent or when there is no store.
    static int GetInt(std::string_view key, int defaultValue = 0);
    /// Stores `value` under `key`; without a store, logs a warning and does nothing.
    static void SetInt(std::string_view key, int value);
    /// False when there is no store.
    static bool HasKey(std::string_view key);
    /// Removes `key`; without a store, logs a warning and does nothing.
    static void DeleteKey(std::string_view key);
    /// Removes every key; without a store, logs a warning and does nothing.
    static void DeleteAll();
    /// Commits the writes made so far (the engine also does so at every frame end); without
    /// a store, logs a warning and does nothing.
    static void Save();
};

}  // namespace engine
