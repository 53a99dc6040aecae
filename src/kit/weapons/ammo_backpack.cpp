#include "kit/weapons/ammo_backpack.h"

#include <algorithm>

namespace kit {

namespace {

engine::FieldStatus ReadSupply(const engine::Json& value, AmmoSupply& out) {
    if (!value.is_object()) return engine::FieldFail("expected an ammunition object, found " + engine::JsonTypeName(value));
    AmmoSupply read;
    for (const auto& [key, member] : value.items()) {
        if (key == "name" && member.is_string()) {
            read.name = member.get<std::string>();
        } else if ((key == "amount" || key == "capacity") && member.is_number_integer() && member.get<int64_t>() >= 0 &&
                   member.get<int64_t>() <= INT32_MAX) {
            (key == "amount" ? read.amount : read.capacity) = member.get<int>();
        } else {
            return engine::FieldError{"/" + key, key == "name" || key == "amount" || key == "capacity"
                                                     ? "expected a string (name) or a whole number of 0 or more"
                                                     : "unknown key of an ammunition entry"};
        }
    }
    if (read.amount > read.capacity) return engine::FieldError{"/amount", "more than the capacity"};
    out = std::move(read);
    return {};
}

}  // namespace

bool AmmoBackpack::IsEmpty(int ammoIndex) { return CurrentAmount(ammoIndex) <= 0; }

int AmmoBackpack::CurrentAmount(int ammoIndex) {
    AmmoBackpack* backpack = Current();
    const AmmoSupply* supply = backpack ? backpack->Find(ammoIndex) : nullptr;
    return supply ? supply->amount : 0;
}

void AmmoBackpack::SetAmount(int ammoIndex, int count) {
    AmmoBackpack* backpack = Current();
    if (!backpack) return;
    AmmoSupply* supply = backpack->Find(ammoIndex);
    if (!supply) {
        engine::Log::Error("AmmoBackpack: no ammunition index " + std::to_string(ammoIndex) + " in " +
                           backpack->Owner().name);
        return;
    }
    supply->amount = std::clamp(count, 0, supply->capacity);
}

AmmoBackpack* AmmoBackpack::Current() {
    AmmoBackpack* current = s_current.Get();
    if (current && !current->IsPendingDestroy()) return current;
    current = engine::SceneObject::FindFirst<AmmoBackpack>();
    s_current = current;
    return current;
}

void AmmoBackpack::OnCreate() { s_current = this; }
void AmmoBackpack::OnActivate() { s_current = this; }

AmmoSupply* AmmoBackpack::Find(int ammoIndex) {
    if (ammoIndex < 0 || ammoIndex >= static_cast<int>(supplies.size())) return nullptr;
    return &supplies[static_cast<size_t>(ammoIndex)];
}

}  // namespace kit

namespace engine {
template <>
struct FieldCodec<kit::AmmoSupply> {
    static FieldStatus Read(const Json& value, kit::AmmoSupply& out, FieldReadContext&) { return kit::ReadSupply(value, out); }
};
}  // namespace engine

namespace kit {
ENGINE_REGISTER(AmmoBackpack, engine::Behaviour) { r.Field("supplies", &AmmoBackpack::supplies); }
}  // namespace kit
