// The address check: an address reaches the opener only when it is an absolute http
// or https address of printable characters, without a backslash or credentials.

#include <cctype>
#include <string>

#include "engine/core/application.h"
#include "fuzz_support.h"

namespace {

// Passes arbitrary text to Application::OpenURL and traps when an accepted address breaks the
// rules LooksSafe works out on its own. A recording opener is installed for the call and cleared
// afterwards; acceptance must coincide with exactly one opener call, carrying the address
// unchanged.
bool LooksSafe(const std::string& address) {
    std::string scheme = address.substr(0, 8);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!scheme.starts_with("http://") && !scheme.starts_with("https://")) return false;
    for (char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '\\') return false;
    }
    const size_t hostStart = address.find("//") + 2;
    // When nothing follows the host this is npos, and the substr below then runs to the end of the
    // address.
    const size_t hostEnd = address.find_first_of("/?#", hostStart);
    const std::string authority = address.substr(hostStart, hostEnd - hostStart);
    return !authority.empty() && authority.find('@') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    std::string opened;
    int calls = 0;
    engine::Application::SetUrlOpener([&](const std::string& address) {
        opened = address;
        ++calls;
    });
    const std::string address = fuzz::Text(data, size);
    const bool accepted = engine::Application::OpenURL(address);
    engine::Application::SetUrlOpener({});
    fuzz::Require(accepted == (calls == 1));
    if (accepted) fuzz::Require(opened == address && LooksSafe(address));
    return 0;
}
