/*
 * Gives each live engine object an index and a generation in one process-wide table, so a stored
 * pair can later be turned back into a pointer or found stale. Construction takes a slot,
 * destruction empties it and raises its generation, and Resolve compares generations.
 */
#include "engine/core/engine_object.h"

#include <cassert>
#include <vector>

namespace engine {
namespace {

struct Slot {
    EngineObject* object = nullptr;
    uint32_t generation = 1;
};

struct HandleTable {
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    int live = 0;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

}  // namespace

EngineObject::EngineObject() { Acquire(); }

// A copy is an object of its own, so it takes a new slot instead of the source's handle.
EngineObject::EngineObject(const EngineObject&) { Acquire(); }

void EngineObject::Acquire() {
    HandleTable& table = Table();
    if (table.freeSlots.empty()) {
        table.slots.push_back({});
        m_index = static_cast<uint32_t>(table.slots.size() - 1);
    } else {
        m_index = table.freeSlots.back();
        table.freeSlots.pop_back();
    }
    Slot& slot = table.slots[m_index];
    slot.object = this;
    m_generation = slot.generation;
    ++table.live;
}

EngineObject::~EngineObject() {
    HandleTable& table = Table();
    Slot& slot = table.slots[m_index];
    assert(slot.object == this);
    slot.object = nullptr;
    // Generation 0 is reserved for "never set"; skip it on wrap-around.
    if (++slot.generation == 0) slot.generation = 1;
    // The index is reused with the raised generation: after slot 3 goes from 1 to 2, the pair (3,
    // 1) resolves to null.
    table.freeSlots.push_back(m_index);
    --table.live;
}

EngineObject* EngineObject::Resolve(uint32_t index, uint32_t generation) {
    HandleTable& table = Table();
    if (index >= table.slots.size()) return nullptr;
    const Slot& slot = table.slots[index];
    return slot.generation == generation ? slot.object : nullptr;
}

int EngineObject::LiveCount() { return Table().live; }

}  // namespace engine
