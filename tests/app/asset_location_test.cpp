// Where the program finds its assets.

#include <gtest/gtest.h>

#include <fstream>

#include "app/asset_location.h"
#include "temp_directory.h"

namespace {

// Builds two installed layouts in a temporary directory and checks which asset folder a program
// path leads to. Next to bin, share/fps/assets counts when it holds build.json; a folder without
// that list, or no folder, gives the build tree path.
TEST(AssetLocationTest, AnInstalledProgramUsesTheAssetsBesideItsBinFolderAndOthersTheBuildTree) {
    const test::TempDirectory temporary("fps-asset-location");
    const std::filesystem::path& root = temporary.Path();
    std::filesystem::create_directories(root / "usr/share/fps/assets");
    std::filesystem::create_directories(root / "opt/share/fps/assets");  // a folder without a build list
    // The stream is a temporary, so the file is closed before the lookups below run.
    std::ofstream(root / "usr/share/fps/assets/build.json") << "{\"scenes\": [\"Menu\"]}";
    struct Case {
        std::filesystem::path program;
        std::filesystem::path expected;
    };
    const std::filesystem::path tree = "/source/assets";
    const Case cases[] = {
        {root / "usr/bin/fps", root / "usr/share/fps/assets"},
        {root / "opt/bin/fps", tree},
        {root / "build/fps", tree},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.string());
        EXPECT_EQ(app::AssetDirectoryFor(c.program, tree), c.expected);
    }
}

}  // namespace
