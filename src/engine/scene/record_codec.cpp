/*
 * Checks the keys of a JSON record against a known list and looks up single members as views into
 * the same document.
 */
#include "engine/scene/record_codec.h"

#include "engine/scene/field_value_json.h"

namespace engine {

// Stops at the first unknown key. Known keys that are absent are not reported.
FieldStatus RecordReader::Check(std::initializer_list<const char*> known, const char* what) const {
    const Json& value = JsonOf(m_value);
    if (!value.is_object()) return FieldFail(std::string("expected ") + what + " object, found " + m_value.TypeName());
    for (const auto& [key, member] : value.items()) {
        bool found = false;
        for (const char* name : known) found = found || key == name;
        if (!found) return FieldError{"/" + key, std::string("unknown key of ") + what};
    }
    return {};
}

// Leaves `member` untouched when it returns false. A key holding null counts as found, so callers
// must deal with null themselves.
bool RecordReader::Find(const char* key, FieldValue& member) const {
    const Json& value = JsonOf(m_value);
    if (!value.is_object()) return false;
    const auto found = value.find(key);
    if (found == value.end()) return false;
    member = FieldValueOf(*found);
    return true;
}

}  // namespace engine
