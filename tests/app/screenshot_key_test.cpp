// Where the screenshot key saves its pictures.

#include "app/screenshot_key.h"
#include "engine/core/input.h"
#include "engine/core/input_feed.h"
#include "offscreen_gl.h"
#include "temp_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for a scope and puts back what it was.
class EnvironmentValue {
public:
    // Only the pointer to the name is kept, so the name must outlive this object; the tests pass
    // literals.
    EnvironmentValue(const char* name, const std::string& value) : m_name(name) {
        // The old value is copied into a string because setenv may invalidate what getenv
        // returned.
        if (const char* old = std::getenv(name)) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentValue() {
        // A variable that was not set is removed again, which differs from setting it to an empty
        // text.
        if (m_old) setenv(m_name, m_old->c_str(), 1);
        else unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(ScreenshotKeyTest, PicturesAreNamedByDateAndTimeAndNeverOverwriteAnother) {
    const test::TempDirectory temporary("fps-screenshot-key");
    const std::filesystem::path& folder = temporary.Path();
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so month 11 appears as 12 in the file
    // name.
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
        // The file must exist before the next pass, which asks with the same time and has to move
        // on to -2 and then -3.
        std::ofstream(file) << "taken";
    }
}

// Guards against F12 going dead while a full-screen ad holds the game's input back.
TEST(ScreenshotKeyTest, TakesAPictureWhileTheGameInputIsHeldBack) {
    test::OffscreenGl::Open(64, 48);
    engine::Renderer* renderer = test::OffscreenGl::Renderer();
    if (!renderer) GTEST_SKIP() << "no OpenGL ES context: " << test::OffscreenGl::WhyNot();
    const test::TempDirectory home("fps-screenshot-key-home");
    // Both variables lead into the temporary folder, so nothing looked up through them touches the
    // user's home. They are declared after the folder and so are restored before it goes.
    const EnvironmentValue homeValue("HOME", home.Path().string());
    const EnvironmentValue configValue("XDG_CONFIG_HOME", (home.Path() / "config").string());

    engine::InputFeed::Reset();
    engine::Input::SetHeld(true);
    engine::InputFeed::KeyEvent(engine::Key::F12, true);
    // The key press was queued above; beginning a frame makes it current, as AfterFrame expects.
    engine::InputFeed::BeginFrame();
    ASSERT_FALSE(engine::Input::GetKeyDown(engine::Key::F12));  // the game sees nothing
    app::ScreenshotKey key;
    key.AfterFrame(*renderer);
    EXPECT_TRUE(renderer->ScreenshotPending());

    engine::InputFeed::Reset();
    test::OffscreenGl::Close();
}

}  // namespace
