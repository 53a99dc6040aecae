/*
 * Decodes a 32-bit layer mask from a JSON field that holds a keyword, an unsigned number or a list
 * of layer numbers. The JSON type picks the form, and `out` is written only once the value has
 * proved valid, so a failed read leaves the previous mask in place.
 */
#include "engine/render/layer_mask.h"

#include <string>

#include "engine/scene/field_value_json.h"

namespace engine {

FieldStatus FieldCodec<LayerMask>::Read(const FieldValue& field, LayerMask& out, FieldReadContext&) {
    const Json& value = JsonOf(field);
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (text == "Everything") out.bits = ~0u;
        else if (text == "Nothing") out.bits = 0u;
        else return FieldFail("expected \"Everything\", \"Nothing\", a number or a list of layers, found " + value.dump());
        return {};
    }
    if (value.is_number_unsigned()) {
        // Compared at 64 bits before narrowing: 4294967296 would otherwise become 0.
        if (value.get<uint64_t>() > UINT32_MAX) return FieldFail("layer bits out of range: " + value.dump());
        out.bits = value.get<uint32_t>();
        return {};
    }
    if (value.is_array()) {
        uint32_t bits = 0;
        for (size_t i = 0; i < value.size(); ++i) {
            const Json& layer = value[i];
            if (!layer.is_number_integer() || layer.get<int64_t>() < 0 || layer.get<int64_t>() > 31)
                return FieldError{"/" + std::to_string(i), "expected a layer from 0 to 31, found " + layer.dump()};
            // [0, 3] gives 1 | 8 = 9; a repeated layer changes nothing and an empty list gives 0.
            bits |= 1u << layer.get<int>();
        }
        out.bits = bits;
        return {};
    }
    return FieldFail("expected a number or a list of layers, found " + std::string(value.type_name()));
}

}  // namespace engine
