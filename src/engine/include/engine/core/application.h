#pragma once
// Process-level services: the quit request, opening a web address outside the
// game, where the assets are read from, and the per-user directories the game
// writes to.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Application {
public:
    /// Asks the main loop to stop after the current frame.
    static void Quit();
    static bool QuitRequested();
    static void ClearQuit();

    /// Hands `url` to the opener when it is an absolute http or https address with
    /// a host, made only of characters allowed in an address (no whitespace,
    /// control characters, backslashes or credentials). Anything else is refused
    /// with a warning and returns false.
    static bool OpenURL(std::string_view url);
    /// Replaces what opens accepted addresses; an empty function restores the
    /// default, which only logs. An opener must pass the address as a single
    /// argument, never through a shell.
    static void SetUrlOpener(std::function<void(const std::string&)> opener);

    /// The folder the current engine reads its scenes and assets from (`--assets`
    /// moves it); the built-in one while no engine runs.
    static std::filesystem::path AssetDirectory();

    /// $XDG_DATA_HOME/<game>, else $HOME/.local/share/<game>; not created.
    static std::filesystem::path DataDirectory(std::string_view game);
    /// $XDG_STATE_HOME/<game>, else $HOME/.local/state/<game>; not created.
    static std::filesystem::path StateDirectory(std::string_view game);
    /// The user's pictures folder: XDG_PICTURES_DIR from $XDG_CONFIG_HOME/user-dirs.dirs
    /// (else ~/.config/user-dirs.dirs) when it is "$HOME/..." or an absolute path, else
    /// $HOME/Pictures; the temporary folder when there is no home. Not created.
    static std::filesystem::path PicturesDirectory();
};

}  // namespace engine
