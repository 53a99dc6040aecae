// Opening the preference store on a damaged file: whatever the bytes, the store opens
// (the file moved aside when it is not a usable store) and keeps what is written.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/prefs/preference_store.h"
#include "fuzz_support.h"

namespace {

// The store syncs every commit: in memory-backed files a run makes thousands of inputs a
// second instead of tens.
std::filesystem::path TempRoot() {
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (TempRoot() / "fps-fuzz-prefs-XXXXXX").string();
        return std::filesystem::path(mkdtemp(pattern.data()) ? pattern : "/tmp/fps-fuzz-prefs");
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::filesystem::path file = Folder() / "prefs.db";
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(Folder());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        auto store = engine::PreferenceStore::Open(file);
        fuzz::Require(store != nullptr);
        store->GetInt("LEVEL1");
        store->SetInt("FUZZ", 42);
        store->Commit();
        fuzz::Require(store->GetInt("FUZZ") == 42);
    }
    std::filesystem::remove_all(Folder());
    return 0;
}
