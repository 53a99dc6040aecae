// Gun, effect and backpack data with faults is refused, naming the file and the place.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/weapons/firearms.h"
#include "game/weapons/hit_effect.h"
#include "stage.h"

namespace {

namespace fs = std::filesystem;

// Feeds faulty component data to the template loader and checks that it is refused with a message
// that says where the fault is. Each row holds one component as JSON text and the message expected
// for it. The test wraps the component in a template file inside a fresh asset folder, opens a
// stage on that folder and loads the file.
struct BadData {
    const char* kind;
    const char* component;
    const char* expected;
};

// The component is the only one of the only object, so each pointer begins with
// /objects/0/components/0. The missing template case works because the test never writes
// templates/Gone.json.
const BadData kBadData[] = {
    {"a slot that is not an object", R"({"type": "Firearms", "projectiles": [3]})",
     "/objects/0/components/0/projectiles/0: expected a projectile slot object, found number"},
    {"an unknown slot key", R"({"type": "Firearms", "projectiles": [{"ammo": 1}]})",
     "/objects/0/components/0/projectiles/0/ammo: unknown key of a projectile slot"},
    {"a magazine count that is not whole", R"({"type": "Firearms", "projectiles": [{"currentAmmo": 1.5}]})",
     "/objects/0/components/0/projectiles/0/currentAmmo: expected a whole number"},
    {"a missing projectile template",
     R"({"type": "Firearms", "projectiles": [{"projectileObject": "templates/Gone.json"}]})",
     "/objects/0/components/0/projectiles/0/projectileObject: cannot load template 'templates/Gone.json'"},
    {"an unknown surface key", R"({"type": "HitEffect", "surfaces": [{"index": 1, "colour": 2}]})",
     "/objects/0/components/0/surfaces/0/colour: unknown key of a surface entry"},
    {"a surface sound outside the assets", R"({"type": "HitEffect", "generic": {"hitSound": "../x.wav"}})",
     "/objects/0/components/0/generic/hitSound: "},
    {"a negative reserve", R"({"type": "AmmoBackpack", "supplies": [{"amount": -4, "capacity": 10}]})",
     "/objects/0/components/0/supplies/0/amount: expected a string (name) or a whole number of 0 or more"},
    {"more than the capacity", R"({"type": "AmmoBackpack", "supplies": [{"amount": 40, "capacity": 10}]})",
     "/objects/0/components/0/supplies/0/amount: more than the capacity"},
    {"an unknown firing mode", R"({"type": "Firearms", "firingModes": ["Burst"]})",
     "/objects/0/components/0/firingModes/0: no member named \"Burst\""},
};

TEST(WeaponDataTest, FaultsAreRefusedNamingFileAndPointer) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("fps-weapon-data-" + std::to_string(::getpid()));
    for (const BadData& bad : kBadData) {
        SCOPED_TRACE(bad.kind);
        fs::remove_all(root);
        fs::create_directories(root / "templates");
        std::ofstream(root / "build.json") << R"({"scenes": []})";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the stage reads it.
        std::ofstream(root / "templates/Bad.json")
            << R"({"objects": [{"name": "Bad", "components": [)" << bad.component << "]}]}";
        test::Stage stage(test::AssetsAt(root));
        auto loaded = stage.GetEngine().Templates().Load("templates/Bad.json");
        ASSERT_FALSE(loaded.Ok());
        // A search and not an equality, so a row may give only the start of a message, as the
        // sound outside the assets does.
        EXPECT_NE(loaded.ErrorText().find(std::string("templates/Bad.json: ") + bad.expected), std::string::npos)
            << loaded.ErrorText();
    }
    fs::remove_all(root);
}

}  // namespace
