/*
 * Holds the program-wide quit flag and address opener, and works out where the user's files
 * belong. OpenURL lets an address reach the opener only after IsSafeAddress accepts its scheme,
 * characters, host and port. The directory functions try an XDG setting first, then HOME, then the
 * temporary directory; they only build paths and create nothing. The flag and the opener share one
 * state without a lock, so calls that touch them must not overlap on different threads.
 */
#include "engine/core/application.h"

#include <cassert>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/log_escape.h"

namespace engine {
namespace {

struct ApplicationState {
    bool quit = false;
    std::function<void(const std::string&)> opener;
};

// Built on first use, so it is ready even for a call made while other statics are still being
// initialised.
ApplicationState& State() {
    static ApplicationState state;
    return state;
}

void DefaultOpener(const std::string& url) { Log::Info("Open address: " + url); }

// Plain ASCII ranges: the result does not depend on the locale, and a negative char is simply no
// match.
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters an address may hold unencoded: unreserved, reserved and '%'.
bool IsAddressChar(char c) {
    if (IsAlpha(c) || IsDigit(c)) return true;
    constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
    return kAllowed.find(c) != std::string_view::npos;
}

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool IsValidHost(std::string_view host) {
    if (host.empty()) return false;
    if (host.front() == '[') {
        // Bracketed IPv6 literal.
        if (host.size() < 3 || host.back() != ']') return false;
        // Checks the characters, not the structure: "[::1]" passes, and so would a malformed group
        // of hex digits and colons.
        for (char c : host.substr(1, host.size() - 2)) {
            if (!IsHex(c) && c != ':' && c != '.') return false;
        }
        return true;
    }
    for (char c : host) {
        if (!IsAlpha(c) && !IsDigit(c) && c != '-' && c != '.') return false;
    }
    // A host made of dots alone names nothing.
    return host.find_first_not_of('.') != std::string_view::npos;
}

bool IsValidPort(std::string_view port) {
    // Five digits at most keep the value within 99999, so the sum cannot overflow before the range
    // check.
    if (port.empty() || port.size() > 5) return false;
    long value = 0;
    for (char c : port) {
        if (!IsDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    return value > 0 && value <= 65535;
}

bool IsSafeAddress(std::string_view url) {
    std::string_view rest;
    if (StartsWithIgnoreCase(url, "https://")) {
        rest = url.substr(8);
    } else if (StartsWithIgnoreCase(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    for (size_t i = 0; i < url.size(); ++i) {
        if (!IsAddressChar(url[i])) return false;
        // A '%' must begin a full escape: "%2F" passes, while "%2" at the end or "%zz" does not.
        // The length test comes first so the two look-ahead reads stay inside the text.
        if (url[i] == '%' && (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2]))) {
            return false;
        }
    }
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // Credentials in an address mostly serve to disguise its real host.
    if (authority.find('@') != std::string_view::npos) return false;
    std::string_view host = authority;
    // IPv6 literals hold colons too, so the last colon starts a port only when no ']' follows it:
    // "[::1]" has no port, "[::1]:80" has port 80.
    size_t portColon = authority.rfind(':');
    bool hasPort = portColon != std::string_view::npos &&
                   authority.find(']', portColon) == std::string_view::npos;
    if (hasPort) {
        if (!IsValidPort(authority.substr(portColon + 1))) return false;
        host = authority.substr(0, portColon);
    }
    return IsValidHost(host);
}

std::filesystem::path TempRoot() {
    std::error_code ec;
    // The error_code form reports failure without throwing, so the fallback can be used.
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    return ec || temp.empty() ? std::filesystem::path("/tmp") : temp;
}

// An environment variable holding an absolute path, or empty. The directory rules
// say relative values are invalid and must be ignored.
std::filesystem::path AbsoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path{};
}

std::filesystem::path UserDirectory(const char* variable, const char* homeRelative,
                                    const char* tempName, std::string_view game) {
    // The game name is a constant of the program, never a path.
    assert(!game.empty() && game != "." && game != ".." &&
           game.find_first_of("/\\") == std::string_view::npos);
    if (auto base = AbsoluteFromEnv(variable); !base.empty()) return base / game;
    if (auto home = AbsoluteFromEnv("HOME"); !home.empty()) return home / homeRelative / game;
    // Data and state share this root, so `tempName` keeps them apart; above, the variable or
    // `homeRelative` already does.
    return TempRoot() / game / tempName;
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: `XDG_PICTURES_DIR="$HOME/x"`
// or an absolute path in quotes. Anything else (a relative path, other variables, a
// home that is not "$HOME/") is ignored: the file is the user's, but only those forms
// are what the directory rules allow.
std::filesystem::path PicturesFromUserDirs(const std::filesystem::path& file, const std::filesystem::path& home) {
    // A file that cannot be opened ends the loop at once and gives an empty path.
    std::ifstream in(file);
    std::string line;
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
    while (std::getline(in, line)) {
        // The key ends in a quote itself, so the length test keeps that opening quote from passing
        // as the closing one.
        if (!line.starts_with(kKey) || line.size() < kKey.size() + 1 || line.back() != '"') continue;
        const std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
        // Escapes are not interpreted, so a value holding one is refused. The first well-formed
        // line decides: later ones are not read.
        if (value.find_first_of("\"\\`") != std::string::npos) return {};
        // Drops "$HOME/" with its slash: joining a path that starts with '/' would replace `home`
        // instead of extending it.
        if (value.starts_with("$HOME/") && !home.empty()) return home / value.substr(6);
        if (value.starts_with("/") && value.find('$') == std::string::npos) return value;
        return {};
    }
    return {};
}

}  // namespace

std::filesystem::path Application::PicturesDirectory() {
    const std::filesystem::path home = AbsoluteFromEnv("HOME");
    std::filesystem::path config = AbsoluteFromEnv("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) config = home / ".config";
    if (!config.empty())
        if (auto pictures = PicturesFromUserDirs(config / "user-dirs.dirs", home); !pictures.empty()) return pictures;
    if (!home.empty()) return home / "Pictures";
    return TempRoot();
}

// Only raises the flag, which stays up until ClearQuit; whoever runs the loop has to ask
// QuitRequested.
void Application::Quit() { State().quit = true; }
bool Application::QuitRequested() { return State().quit; }
void Application::ClearQuit() { State().quit = false; }

bool Application::OpenURL(std::string_view url) {
    if (!IsSafeAddress(url)) {
        Log::Warning("Refused to open address: " + EscapeForLog(url));
        return false;
    }
    std::string address(url);
    // A copy, so an opener may replace itself while it runs.
    auto opener = State().opener;
    if (opener) {
        opener(address);
    } else {
        DefaultOpener(address);
    }
    // True means the address was accepted and handed on, not that anything opened: the default
    // opener only logs it.
    return true;
}

// An empty function brings back the default opener.
void Application::SetUrlOpener(std::function<void(const std::string&)> opener) {
    State().opener = std::move(opener);
}

std::filesystem::path Application::AssetDirectory() {
    const Engine* engine = Engine::TryCurrent();
    // Before an engine exists, the default settings supply the directory.
    return engine ? engine->Settings().assetDirectory : EngineSettings{}.assetDirectory;
}

std::filesystem::path Application::DataDirectory(std::string_view game) {
    return UserDirectory("XDG_DATA_HOME", ".local/share", "data", game);
}

std::filesystem::path Application::StateDirectory(std::string_view game) {
    return UserDirectory("XDG_STATE_HOME", ".local/state", "state", game);
}

}  // namespace engine
