#pragma once
// CRC-32 as used by zip and Ethernet (polynomial 0x04C11DB7 reflected, initial value
// and final xor 0xFFFFFFFF). Animator triggers and states are identified by it.

#include <cstdint>
#include <string_view>

namespace engine {

/// CRC-32 of the bytes of `text` (UTF-8 as given; no normalisation). Crc32("") is 0.
uint32_t Crc32(std::string_view text);

}  // namespace engine
