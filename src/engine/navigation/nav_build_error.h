#pragma once
// How a failed navigation mesh build words its error.

#include <string>
#include <utility>

#include "engine/core/result.h"

namespace engine {

inline Error NavBuildError(std::string message) { return Error{"navigation mesh: " + std::move(message)}; }

/// A setting's value as a person would write it: 0.25, not 0.250000.
inline std::string DescribeNumber(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace engine
