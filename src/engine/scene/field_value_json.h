#pragma once
// The scene reader's side of FieldValue: views made from, and read back as, JSON.

#include <nlohmann/json.hpp>

#include "engine/scene/field_value.h"

namespace engine {

using Json = nlohmann::json;

class FieldValueAccess {
public:
    static FieldValue Of(const Json& json) { return FieldValue(&json); }
    static const Json& JsonOf(const FieldValue& value) { return *static_cast<const Json*>(value.m_data); }
};

inline FieldValue FieldValueOf(const Json& json) { return FieldValueAccess::Of(json); }
inline const Json& JsonOf(const FieldValue& value) { return FieldValueAccess::JsonOf(value); }

}  // namespace engine
