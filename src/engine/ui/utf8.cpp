/*
 * Turns UTF-8 bytes into code points in one forward pass: the lead byte gives the length,
 * continuation bytes add six bits each, and the result is checked before it is stored.
 */
#include "engine/ui/utf8.h"

namespace engine {

std::u32string DecodeUtf8(std::string_view text) {
    constexpr char32_t kReplacement = 0xFFFD;
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t codepoint = 0;
        // The smallest value that needs this length. The bytes C0 80 decode to 0, below 0x80, and
        // so become U+FFFD.
        char32_t lowest = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codepoint = lead & 0x1F;
            lowest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codepoint = lead & 0x0F;
            lowest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codepoint = lead & 0x07;
            lowest = 0x10000;
        } else {
            // A stray continuation byte or an impossible lead costs one byte and gives one U+FFFD.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // Stops at the first byte that is no continuation: E2 82 41 takes two bytes, gives U+FFFD,
        // then reads 41 as "A".
        int taken = 1;
        while (taken < length && i + taken < text.size() &&
               (static_cast<unsigned char>(text[i + taken]) & 0xC0) == 0x80) {
            codepoint = (codepoint << 6) | (static_cast<unsigned char>(text[i + taken]) & 0x3F);
            ++taken;
        }
        const bool complete = taken == length;
        const bool valid = complete && codepoint >= lowest && codepoint <= 0x10FFFF &&
                           !(codepoint >= 0xD800 && codepoint <= 0xDFFF);
        out.push_back(valid ? codepoint : kReplacement);
        // A truncated sequence gives up only the bytes it took: the next lead byte starts afresh.
        i += static_cast<size_t>(taken);
    }
    return out;
}

}  // namespace engine
