#pragma once
// The argument of an operation reached by name: nothing, a number, a string or a flag.

#include <string>
#include <variant>

namespace engine {

using Value = std::variant<std::monostate, float, int, std::string, bool>;

enum class ArgKind { None, Float, Int, String, Bool };

/// Converts an argument to what an operation takes (numbers convert into each other;
/// a missing or mismatched argument gives the type's default).
float ValueAsFloat(const Value& value);
int ValueAsInt(const Value& value);
std::string ValueAsString(const Value& value);
bool ValueAsBool(const Value& value);

}  // namespace engine
