#pragma once
// What every fuzz target shares: the input as text or bytes, and a log that keeps
// nothing (readers log their refusals; a fuzzer runs millions of inputs).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace fuzz {

inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

inline std::vector<uint8_t> Bytes(const uint8_t* data, size_t size) { return std::vector<uint8_t>(data, data + size); }

/// Captures the log (so nothing is printed) and forgets each input's lines.
inline void QuietLog() {
    static engine::LogCapture capture;
    capture.Clear();
}

/// Stops the run with a crash the fuzzer reports, when a reader broke its contract.
inline void Require(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace fuzz
