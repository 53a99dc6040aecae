#pragma once
// UTF-8 text to code points, for the text widget.

#include <string>
#include <string_view>

namespace engine {

/// Decodes UTF-8; every malformed, overlong, surrogate or out-of-range sequence
/// becomes one U+FFFD, so bad text still shows where it went wrong.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace engine
