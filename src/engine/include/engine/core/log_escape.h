#pragma once
// Text from outside (a stored key, an address, a file's bytes) made safe for one log
// line.

#include <string>
#include <string_view>

namespace engine {

/// `text` with control bytes, DEL, bytes outside ASCII and the backslash written as
/// \xNN, so a value can neither break the line nor pass for an escape.
std::string EscapeForLog(std::string_view text);

}  // namespace engine
