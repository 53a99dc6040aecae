/*
 * Forwards each preference call to the store last handed to Use(). With no store set, reads answer
 * as if the key were absent, while writes and saves log a warning and change nothing.
 */
#include "engine/prefs/preferences.h"

#include <string>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"

namespace engine {
namespace {

// Returns a reference so Use() can assign through it. The pointer starts null and does not own the
// store; nothing here deletes it.
PreferenceStore*& CurrentStore() {
    static PreferenceStore* store = nullptr;
    return store;
}

// A write without a store is a set-up fault worth seeing, but never fatal to the game.
void Dropped(std::string_view call) {
    Log::Warning("Preferences: no store; " + std::string(call) + " did nothing");
}

// The quotes keep an empty key visible in the warning, as SetInt("", 3).
std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

}  // namespace

void Preferences::Use(PreferenceStore* store) { CurrentStore() = store; }

PreferenceStore* Preferences::Current() { return CurrentStore(); }

int Preferences::GetInt(std::string_view key, int defaultValue) {
    PreferenceStore* store = CurrentStore();
    return store ? store->GetInt(key, defaultValue) : defaultValue;
}

void Preferences::SetInt(std::string_view key, int value) {
    // Returning the void call ends the function here, so Dropped() runs only when the pointer is
    // null.
    if (PreferenceStore* store = CurrentStore()) return store->SetInt(key, value);
    Dropped("SetInt(" + Quoted(key) + ", " + std::to_string(value) + ")");
}

bool Preferences::HasKey(std::string_view key) {
    PreferenceStore* store = CurrentStore();
    // The null test must come first, as it short-circuits the call.
    return store && store->HasKey(key);
}

void Preferences::DeleteKey(std::string_view key) {
    if (PreferenceStore* store = CurrentStore()) return store->DeleteKey(key);
    Dropped("DeleteKey(" + Quoted(key) + ")");
}

void Preferences::DeleteAll() {
    if (PreferenceStore* store = CurrentStore()) return store->DeleteAll();
    Dropped("DeleteAll()");
}

void Preferences::Save() {
    if (PreferenceStore* store = CurrentStore()) return store->Commit();
    Dropped("Save()");
}

}  // namespace engine
