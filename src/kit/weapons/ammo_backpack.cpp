/*
 * Answers ammunition queries by index for whichever backpack is current, and reads supply lists
 * from scene data with validation. The static calls go through Current() and then Find(), so a
 * missing backpack or a bad index reads as zero rounds. The current backpack is shared static
 * state, set on creation and activation and looked up again once it is gone.
 */
#include "kit/weapons/ammo_backpack.h"

#include <algorithm>
#include <utility>

namespace kit {

namespace {

engine::FieldStatus ReadSupply(const engine::FieldValue& value, AmmoSupply& out, engine::FieldReadContext& ctx) {
    const engine::RecordReader record(value, ctx);
    // Values gather in a local and move to out only after every check has passed, so a failed read
    // leaves out untouched.
    AmmoSupply read;
    if (auto error = record.Check({"name", "amount", "capacity"}, "an ammunition")) return error;
    if (auto error = record.Member("name", read.name)) return error;
    if (auto error = record.Member("amount", read.amount)) return error;
    if (auto error = record.Member("capacity", read.capacity)) return error;
    for (auto [key, number] : {std::pair{"amount", read.amount}, {"capacity", read.capacity}})
        if (number < 0)
            return engine::FieldError{std::string("/") + key, "expected a string (name) or a whole number of 0 or more"};
    // An amount of 40 with a capacity of 30 is refused; equal values pass.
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
    // With a capacity of 30, a count of 45 is stored as 30 and -5 as 0. The clamp needs a capacity
    // of 0 or more, which ReadSupply enforces for loaded data.
    supply->amount = std::clamp(count, 0, supply->capacity);
}

AmmoBackpack* AmmoBackpack::Current() {
    AmmoBackpack* current = s_current.Get();
    // A backpack waiting to be destroyed counts as gone. If the search finds none, null is stored
    // and the next call searches again.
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
// The registration below reads supplies through this codec, so the specialization has to stand
// before it.
template <>
struct FieldCodec<kit::AmmoSupply> {
    static FieldStatus Read(const FieldValue& value, kit::AmmoSupply& out, FieldReadContext& ctx) {
        return kit::ReadSupply(value, out, ctx);
    }
};
}  // namespace engine

namespace kit {
ENGINE_REGISTER(AmmoBackpack, engine::Behaviour) { r.Field("supplies", &AmmoBackpack::supplies); }
}  // namespace kit
