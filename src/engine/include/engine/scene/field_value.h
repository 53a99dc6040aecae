#pragma once
// One value of scene data as a field reader sees it: a number, string, flag, array or
// object. A view: it lives no longer than the read it was handed to.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class FieldValue {
public:
    bool IsNull() const;
    bool IsBool() const;
    /// Integers and fractions alike.
    bool IsNumber() const;
    bool IsInteger() const;
    bool IsString() const;
    bool IsArray() const;
    bool IsObject() const;

    /// Each of these expects the matching Is...() to hold.
    bool AsBool() const;
    int64_t AsInteger() const;
    double AsNumber() const;
    std::string AsString() const;

    /// Elements of an array, members of an object; 0 for anything else.
    size_t Size() const;
    /// The element at `index` of an array (index < Size()).
    FieldValue operator[](size_t index) const;

    /// The member `key` of an object; nothing for a missing key or a value that is no object.
    std::optional<FieldValue> Member(std::string_view key) const;
    /// Each member of an object in key order (nothing for a value that is no object).
    void ForEachMember(const std::function<void(const std::string& key, const FieldValue& value)>& visit) const;

    /// "number", "string", "array", ... for messages.
    std::string TypeName() const;
    /// The value as written, compactly.
    std::string Text() const;

private:
    friend class FieldValueAccess;
    explicit FieldValue(const void* data) : m_data(data) {}
    const void* m_data;
};

}  // namespace engine
