#pragma once
// Reading a field whose value is a small record, an object of named members each read
// with its own codec (a gun's projectile slot, a hit effect's surface entry):
//
//   RecordReader record(value, ctx);
//   if (auto error = record.Check({"index", "texture"}, "a surface entry")) return error;
//   if (auto error = record.Member("index", out.index)) return error;
//
// Faults name the member: "/index: expected a whole number".

#include <initializer_list>
#include <string>

#include "engine/scene/field_codec.h"

namespace engine {

class RecordReader {
public:
    RecordReader(const FieldValue& value, FieldReadContext& ctx) : m_value(value), m_ctx(ctx) {}

    /// Refuses a value that is not an object or holds a key other than `known`.
    FieldStatus Check(std::initializer_list<const char*> known, const char* what) const;

    /// Reads the member `key` into `out` when present; leaves `out` alone when absent.
    template <typename T>
    FieldStatus Member(const char* key, T& out) const {
        FieldValue member = m_value;
        if (!Find(key, member)) return {};
        const std::string token = std::string("/") + key;
        m_ctx.PushPointer(token);
        FieldStatus error = FieldCodec<T>::Read(member, out, m_ctx);
        m_ctx.PopPointer(token);
        if (error) error->pointer = token + error->pointer;
        return error;
    }

private:
    /// The member `key` of the record, when it has one.
    bool Find(const char* key, FieldValue& member) const;

    FieldValue m_value;
    FieldReadContext& m_ctx;
};

}  // namespace engine
