/*
 * Reads a variant value as the type the caller wants, converting between numbers and booleans and
 * falling back to zero, false or an empty string when the held type does not fit.
 */
#include "engine/scene/value.h"

#include <cmath>

namespace engine {

float ValueAsFloat(const Value& value) {
    if (auto f = std::get_if<float>(&value)) return *f;
    if (auto i = std::get_if<int>(&value)) return static_cast<float>(*i);
    if (auto b = std::get_if<bool>(&value)) return *b ? 1.0f : 0.0f;
    return 0.0f;
}

int ValueAsInt(const Value& value) {
    if (auto i = std::get_if<int>(&value)) return *i;
    // Rounds to nearest, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (auto f = std::get_if<float>(&value)) return static_cast<int>(std::lround(*f));
    if (auto b = std::get_if<bool>(&value)) return *b ? 1 : 0;
    return 0;
}

// Numbers and booleans are not turned into text; they give an empty string.
std::string ValueAsString(const Value& value) {
    if (auto s = std::get_if<std::string>(&value)) return *s;
    return {};
}

bool ValueAsBool(const Value& value) {
    if (auto b = std::get_if<bool>(&value)) return *b;
    if (auto i = std::get_if<int>(&value)) return *i != 0;
    if (auto f = std::get_if<float>(&value)) return *f != 0.0f;
    return false;
}

}  // namespace engine
