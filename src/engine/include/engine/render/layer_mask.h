#pragma once
// A set of object layers (0–31) as a scene-file value: a number (the bits), a list
// of layer numbers such as [0, 9], or "Everything" / "Nothing".

#include <cstdint>

#include "engine/scene/field_codec.h"

namespace engine {

struct LayerMask {
    uint32_t bits = ~0u;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((1u << layer) & bits) != 0; }
};

template <>
struct FieldCodec<LayerMask> {
    static FieldStatus Read(const FieldValue& value, LayerMask& out, FieldReadContext& ctx);
};

}  // namespace engine
