// Where the screenshot key saves its pictures.

#include "app/screenshot_key.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(ScreenshotKeyTest, PicturesAreNamedByDateAndTimeAndNeverOverwriteAnother) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "fps_screenshot_key_test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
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
    std::filesystem::remove_all(folder);
}

}  // namespace
