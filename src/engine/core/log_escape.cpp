/*
 * Rewrites text as printable ASCII, so a newline becomes \x0A.
 */
#include "engine/core/log_escape.h"

#include <cstdio>

namespace engine {

std::string EscapeForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Escaping the backslash too keeps literal text distinct: a typed \x0A comes out as
        // \x5Cx0A.
        if (byte < 0x20 || byte >= 0x7F || c == '\\') {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace engine
