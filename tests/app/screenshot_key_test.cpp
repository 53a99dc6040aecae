// Where the screenshot key saves its pictures.

#include "app/screenshot_key.h"
#include "temp_directory.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(ScreenshotKeyTest, PicturesAreNamedByDateAndTimeAndNeverOverwriteAnother) {
    const test::TempDirectory temporary("fps-screenshot-key");
    const std::filesystem::path& folder = temporary.Path();
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 3;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 7;
    const char* expected[] = {"fps-2026-12-03-09-05-07.png", "fps-2026-12-03-09-05-07-2.png",
                              "fps-2026-12-03-09-05-07-3.png"};
    for (const char* name : expected) {
        const std::filesystem::path file = app::ScreenshotFileIn(folder, when);
        EXPECT_EQ(file, folder / name);
        std::ofstream(file) << "taken";
    }
}

}  // namespace
