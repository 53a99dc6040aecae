/*
 * Implements FieldValue as a thin view over a JSON value: each call goes through JsonOf to the
 * value behind it. Elements and members come back as further views into the same document, so the
 * document must outlive them all.
 */
#include "engine/scene/field_value.h"

#include "engine/scene/field_value_json.h"

namespace engine {

bool FieldValue::IsNull() const { return JsonOf(*this).is_null(); }
bool FieldValue::IsBool() const { return JsonOf(*this).is_boolean(); }
bool FieldValue::IsNumber() const { return JsonOf(*this).is_number(); }
// Tells how the number was written, not its value: 2.0 is not an integer here.
bool FieldValue::IsInteger() const { return JsonOf(*this).is_number_integer(); }
bool FieldValue::IsString() const { return JsonOf(*this).is_string(); }
bool FieldValue::IsArray() const { return JsonOf(*this).is_array(); }
bool FieldValue::IsObject() const { return JsonOf(*this).is_object(); }

// Callers test the type first, because the JSON library throws when asked for an unrelated type.
// AsInteger on 2.7 drops the fraction and gives 2.
bool FieldValue::AsBool() const { return JsonOf(*this).get<bool>(); }
int64_t FieldValue::AsInteger() const { return JsonOf(*this).get<int64_t>(); }
double FieldValue::AsNumber() const { return JsonOf(*this).get<double>(); }
std::string FieldValue::AsString() const { return JsonOf(*this).get<std::string>(); }

size_t FieldValue::Size() const {
    const Json& json = JsonOf(*this);
    // The library reports size 1 for a plain number or string, so those are mapped to 0 here.
    return json.is_array() || json.is_object() ? json.size() : 0;
}

// Requires an array and an index below Size(); the library does not check the bound.
FieldValue FieldValue::operator[](size_t index) const { return FieldValueOf(JsonOf(*this)[index]); }

// A key holding null is still found, and gives a view whose IsNull() is true.
std::optional<FieldValue> FieldValue::Member(std::string_view key) const {
    const Json& json = JsonOf(*this);
    if (!json.is_object()) return std::nullopt;
    const auto found = json.find(key);
    if (found == json.end()) return std::nullopt;
    return FieldValueOf(*found);
}

void FieldValue::ForEachMember(const std::function<void(const std::string&, const FieldValue&)>& visit) const {
    const Json& json = JsonOf(*this);
    if (!json.is_object()) return;
    for (const auto& [key, value] : json.items()) visit(key, FieldValueOf(value));
}

std::string FieldValue::TypeName() const { return JsonOf(*this).type_name(); }
std::string FieldValue::Text() const { return JsonOf(*this).dump(); }

}  // namespace engine
