#pragma once
// How a registered field's value feeds a state digest: numbers, flags, enumerations,
// text, vectors and rotations by value, a weak reference by whether its target lives,
// lists element by element. Templates, assets and bindings are configuration that no
// frame changes, so they have no digest.

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/engine_object.h"
#include "engine/core/state_hash.h"

namespace engine {

template <typename F>
struct FieldHash;

template <typename F>
concept StateHashable = requires(const F& value, StateHash& hash) { FieldHash<F>::Add(value, hash); };

template <typename F>
    requires(std::is_arithmetic_v<F> || std::is_enum_v<F>)
struct FieldHash<F> {
    static void Add(F value, StateHash& hash) { hash.Add(value); }
};

template <>
struct FieldHash<std::string> {
    static void Add(const std::string& value, StateHash& hash) { hash.Add(std::string_view(value)); }
};

template <typename V>
    requires(std::is_same_v<V, Vec2> || std::is_same_v<V, Vec3> || std::is_same_v<V, Vec4> || std::is_same_v<V, Quat>)
struct FieldHash<V> {
    static void Add(const V& value, StateHash& hash) { hash.Add(value); }
};

template <typename T>
struct FieldHash<Ref<T>> {
    static void Add(const Ref<T>& value, StateHash& hash) { hash.Add(value.GetObject() != nullptr); }
};

template <StateHashable T>
struct FieldHash<std::vector<T>> {
    static void Add(const std::vector<T>& list, StateHash& hash) {
        hash.Add(list.size());
        for (const T& element : list) FieldHash<T>::Add(element, hash);
    }
};

}  // namespace engine
