/*
 * Checks the program-wide services of `Application`: the quit flag, the opening of web addresses
 * and the directories for a user's files. The flag, the opener and the environment outlive a
 * single test, so a test clears the flag itself, a fixture removes its opener and `ScopedEnv`
 * restores the variables. Addresses go through `OpenURL` into an opener that only records them, so
 * the recorded list shows what was let through. The directory tests set the environment first and
 * then compare the paths that come back.
 */
#include "engine/core/application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "temp_directory.h"

namespace engine {
namespace {

// Two calls of `Quit` are undone by one `ClearQuit`, so the request is a flag and not a count.
TEST(ApplicationTest, QuitFlag) {
    Application::ClearQuit();
    EXPECT_FALSE(Application::QuitRequested());
    Application::Quit();
    Application::Quit();
    EXPECT_TRUE(Application::QuitRequested());
    Application::ClearQuit();
    EXPECT_FALSE(Application::QuitRequested());
}

// Replaces the opener with one that records, so no browser starts. The opener holds a pointer to
// the fixture and must be removed before the fixture is destroyed; setting an empty function
// brings back the default one.
class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::SetUrlOpener([this](const std::string& url) { opened.push_back(url); });
    }
    void TearDown() override { Application::SetUrlOpener({}); }
    std::vector<std::string> opened;
};

TEST_F(OpenUrlTest, AcceptedAddressesReachTheOpenerUnchanged) {
    // The scheme is matched without regard to letter case, and ports, a bracketed IPv6 host and
    // escapes such as %20 are allowed. The opener must get the text as written, without
    // lower-casing or other tidying.
    const char* accepted[] = {
        "https://example.com",
        "http://example.com/",
        "HTTPS://Example.COM/Path?q=1&r=two#frag",
        "HtTp://example.com:8080/a%20b",
        "https://sub.example.co.uk/store/apps/details?id=com.example.game",
        "http://[::1]:8000/",
        "https://192.168.0.1/x;y=(z)*~'!$+,",
    };
    LogCapture cap;
    for (const char* url : accepted) {
        SCOPED_TRACE(url);
        // Emptied for each address, so the comparison below also fails if one address is opened
        // twice.
        opened.clear();
        EXPECT_TRUE(Application::OpenURL(url));
        EXPECT_EQ(opened, std::vector<std::string>{url});
    }
    EXPECT_FALSE(cap.Contains("Refused"));
}

TEST_F(OpenUrlTest, RefusedAddressesAreLoggedAndNeverOpened) {
    struct Case {
        std::string url;
        std::string logged;  // the address as the warning shows it
    };
    // In the logged form, control characters, bytes outside ASCII and the backslash become \x and
    // two upper-case hex digits, so a tab reads \x09 and a line break in an address cannot start a
    // new log line. The address with a zero byte is given its length, 20 characters plus the zero
    // and the x, because a plain literal would end at the zero.
    const std::vector<Case> cases = {
        {"", ""},
        {"example.com", "example.com"},
        {"/relative/path", "/relative/path"},
        {"//example.com", "//example.com"},
        {"file:///etc/passwd", "file:///etc/passwd"},
        {"javascript:alert(1)", "javascript:alert(1)"},
        {"intent://scan/#Intent;scheme=zxing;end", "intent://scan/#Intent;scheme=zxing;end"},
        {"ftp://example.com", "ftp://example.com"},
        {"mailto:a@example.com", "mailto:a@example.com"},
        {"https://", "https://"},
        {"https:///path", "https:///path"},
        {"https://:443/", "https://:443/"},
        {"http:example.com", "http:example.com"},
        {"httpx://example.com", "httpx://example.com"},
        {" https://example.com", " https://example.com"},
        {"https://example.com/a b", "https://example.com/a b"},
        {"https://example.com/\tx", "https://example.com/\\x09x"},
        {"https://example.com/\r\nInjected: yes", "https://example.com/\\x0D\\x0AInjected: yes"},
        {std::string("https://example.com/\0x", 22), "https://example.com/\\x00x"},
        {"https://example.com\\@evil.test", "https://example.com\\x5C@evil.test"},
        {"https://bank.example@evil.test/", "https://bank.example@evil.test/"},
        {"https://example.com:99999/", "https://example.com:99999/"},
        {"https://example.com:80x/", "https://example.com:80x/"},
        {"https://exa_mple.com/", "https://exa_mple.com/"},
        {"https://example.com/<script>", "https://example.com/<script>"},
        {"https://example.com/%zz", "https://example.com/%zz"},
        {"https://example.com/%4", "https://example.com/%4"},
        {"https://ex\xC3\xA4mple.com/", "https://ex\\xC3\\xA4mple.com/"},
        {"https://example.com/\x7F", "https://example.com/\\x7F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // A new capture for each address lets the test demand exactly one line per refusal.
        LogCapture cap;
        EXPECT_FALSE(Application::OpenURL(c.url));
        ASSERT_EQ(cap.Lines().size(), 1u);
        EXPECT_EQ(cap.Lines()[0].level, LogLevel::Warning);
        EXPECT_EQ(cap.Lines()[0].text, "Refused to open address: " + c.logged);
    }
    // The list is not cleared between cases, so this one check covers the whole table.
    EXPECT_TRUE(opened.empty());
}

// With no opener set, the address is only logged, and the call still reports success.
TEST(ApplicationDefaultOpenerTest, LogsTheAddress) {
    Application::SetUrlOpener({});
    LogCapture cap;
    EXPECT_TRUE(Application::OpenURL("https://example.com/x"));
    EXPECT_EQ(cap.Count("Open address: https://example.com/x"), 1);
}

// Sets or clears environment variables for one test and puts them back after.
class ScopedEnv {
public:
    // Restores in reverse order, so a variable set twice ends with its first saved value. After A
    // was changed to B and then to C, undoing gives B and then A.
    ~ScopedEnv() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) Apply(it->first, it->second);
    }
    // The old value is copied before the change, because `setenv` may invalidate the pointer that
    // `getenv` returned. An empty optional records that the variable did not exist, which is not
    // the same as an empty string.
    void Set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        Apply(name, value);
    }

private:
    // An empty string is still set here as a value; only an empty optional removes the variable.
    // The case "empty is unset" depends on this difference. The 1 makes `setenv` overwrite an
    // existing value.
    static void Apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST(ApplicationDirectoryTest, FollowTheUserDirectoryRules) {
    using std::nullopt;
    using Opt = std::optional<std::string>;
    struct Case {
        const char* name;
        Opt home, dataHome, stateHome;
        std::string data, state;  // empty: under the temp directory
    };
    // Each variable is judged by itself: in "one of each" the data path comes from its own
    // variable while the state path falls back to the home directory. Empty and relative values
    // count as not set.
    const Case cases[] = {
        {"explicit", "/home/p", "/x/data", "/x/state", "/x/data/fps", "/x/state/fps"},
        {"home only", "/home/p", nullopt, nullopt, "/home/p/.local/share/fps",
         "/home/p/.local/state/fps"},
        {"empty is unset", "/home/p", "", "", "/home/p/.local/share/fps",
         "/home/p/.local/state/fps"},
        {"relative is ignored", "/home/p", "rel/data", "./state", "/home/p/.local/share/fps",
         "/home/p/.local/state/fps"},
        {"one of each", "/home/p", "/d", nullopt, "/d/fps", "/home/p/.local/state/fps"},
        {"no home", nullopt, nullopt, nullopt, "", ""},
        {"no home but explicit", nullopt, "/d", "/s", "/d/fps", "/s/fps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one case only, so the variables are back to their former values before the
        // next case sets its own.
        ScopedEnv env;
        env.Set("HOME", c.home);
        env.Set("XDG_DATA_HOME", c.dataHome);
        env.Set("XDG_STATE_HOME", c.stateHome);
        auto data = Application::DataDirectory("fps");
        auto state = Application::StateDirectory("fps");
        // With neither a home nor an explicit path, both directories lie two levels below the temp
        // directory, as in temp/fps/name, and their last parts must differ.
        if (c.data.empty()) {
            auto temp = std::filesystem::temp_directory_path();
            EXPECT_EQ(data.parent_path().parent_path(), temp);
            EXPECT_EQ(state.parent_path().parent_path(), temp);
            EXPECT_NE(data, state);
            EXPECT_EQ(data.parent_path().filename(), "fps");
        } else {
            EXPECT_EQ(data, std::filesystem::path(c.data));
            EXPECT_EQ(state, std::filesystem::path(c.state));
        }
        EXPECT_FALSE(std::filesystem::exists(data)) << "must not be created";
    }
}

TEST(ApplicationDirectoryTest, PicturesFollowTheUserDirsFileOnlyInItsSafeForms) {
    const test::TempDirectory temporary("fps-pictures");
    const std::filesystem::path& config = temporary.Path();
    struct Case {
        const char* line;  // of user-dirs.dirs; nullptr: no file
        std::string pictures;
    };
    // A value is used if it is an absolute path or starts with $HOME. The others, such as a
    // command in $( ) or another variable, are never expanded, and the result is Pictures under
    // the home directory.
    const Case cases[] = {
        {nullptr, "/home/p/Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/home/p/Bilder"},
        {"XDG_PICTURES_DIR=\"/srv/shots\"", "/srv/shots"},
        {"XDG_PICTURES_DIR=\"relative/shots\"", "/home/p/Pictures"},
        {"XDG_PICTURES_DIR=\"$(rm -rf ~)/x\"", "/home/p/Pictures"},
        {"XDG_PICTURES_DIR=\"/a/$OTHER\"", "/home/p/Pictures"},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"", "/home/p/Pictures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "no file");
        std::filesystem::remove(config / "user-dirs.dirs");
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before it is read. Its first line shows that comment lines are passed over.
        if (c.line) std::ofstream(config / "user-dirs.dirs") << "# written by a test\n" << c.line << "\n";
        ScopedEnv env;
        env.Set("HOME", "/home/p");
        env.Set("XDG_CONFIG_HOME", config.string());
        EXPECT_EQ(Application::PicturesDirectory(), std::filesystem::path(c.pictures));
    }
}

}  // namespace
}  // namespace engine
