#pragma once
// A 64-bit digest of state, fed value by value (FNV-1a over the bytes). Two runs that
// feed the same values in the same order get the same digest; a recorded run and its
// replay compare these frame by frame.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "engine/math/types.h"

namespace engine {

class StateHash {
public:
    void AddBytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            m_value ^= bytes[i];
            m_value *= kPrime;
        }
    }
    /// Whole numbers, flags and enumerations by value.
    template <typename T>
        requires(std::is_integral_v<T> || std::is_enum_v<T>)
    void Add(T value) {
        const auto wide = static_cast<int64_t>(value);
        AddBytes(&wide, sizeof wide);
    }
    /// Floats by their bits, with -0 read as 0 and every NaN as one NaN, so equal values
    /// always digest alike.
    void Add(float value) {
        if (value == 0.0f) value = 0.0f;
        if (value != value) value = kCanonicalNaN;
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Add(bits);
    }
    void Add(double value) {
        if (value == 0.0) value = 0.0;
        if (value != value) value = static_cast<double>(kCanonicalNaN);
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        AddBytes(&bits, sizeof bits);
    }
    /// Text with its length first, so "ab"+"c" and "a"+"bc" differ.
    void Add(std::string_view text) {
        Add(text.size());
        AddBytes(text.data(), text.size());
    }
    void Add(const char* text) { Add(std::string_view(text)); }
    void Add(const Vec2& v) { Add(v.x), Add(v.y); }
    void Add(const Vec3& v) { Add(v.x), Add(v.y), Add(v.z); }
    void Add(const Vec4& v) { Add(v.x), Add(v.y), Add(v.z), Add(v.w); }
    void Add(const Quat& q) { Add(q.x), Add(q.y), Add(q.z), Add(q.w); }

    uint64_t Value() const { return m_value; }

private:
    static constexpr uint64_t kOffset = 14695981039346656037ull;
    static constexpr uint64_t kPrime = 1099511628211ull;
    static constexpr float kCanonicalNaN = __builtin_nanf("");
    uint64_t m_value = kOffset;
};

}  // namespace engine
