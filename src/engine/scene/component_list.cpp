#include "engine/scene/component_list.h"

#include <algorithm>
#include <cassert>

#include "engine/scene/component.h"

namespace engine {
namespace {

// Holes are dropped once they are this many and at least half the list.
constexpr size_t kHolesKept = 32;

}  // namespace

void ListEntry::Join(ComponentList& list, Component& component) {
    if (m_list == &list) return;
    Leave();
    list.Add(*this, component);
}

void ListEntry::Leave() {
    if (m_list) m_list->Remove(*this);
}

void ListEntry::Set(ComponentList& list, Component& component, bool listed) {
    if (listed) Join(list, component);
    else Leave();
}

ComponentList::~ComponentList() {
    for (Slot& slot : m_slots)
        if (slot.entry) slot.entry->m_list = nullptr;
    for (Slot& slot : m_joining) slot.entry->m_list = nullptr;
}

void ComponentList::Add(ListEntry& entry, Component& component) {
    entry.m_list = this;
    if (m_walks > 0) {
        m_joining.push_back({{}, &component, &entry});
        return;
    }
    Settle();
    Insert(entry, component);
}

void ComponentList::Insert(ListEntry& entry, Component& component) {
    const OrderKey key = OrderKeyOf(component);
    auto at = std::lower_bound(m_slots.begin(), m_slots.end(), key,
                               [](const Slot& slot, const OrderKey& k) { return slot.key < k; });
    entry.m_key = key;
    if (at != m_slots.end() && at->key == key && !at->component) {
        *at = {key, &component, &entry};  // back where it left
        --m_holes;
        return;
    }
    m_slots.insert(at, {key, &component, &entry});
}

void ComponentList::Remove(ListEntry& entry) {
    entry.m_list = nullptr;
    auto late = std::find_if(m_joining.begin(), m_joining.end(), [&](const Slot& slot) { return slot.entry == &entry; });
    if (late != m_joining.end()) {
        m_joining.erase(late);
        return;
    }
    auto [first, last] = std::equal_range(m_slots.begin(), m_slots.end(), Slot{entry.m_key, nullptr, nullptr},
                                          [](const Slot& a, const Slot& b) { return a.key < b.key; });
    auto slot = std::find_if(first, last, [&](const Slot& s) { return s.entry == &entry; });
    assert(slot != last && "a listed component is missing from its list");
    if (slot == last) return;
    slot->component = nullptr;
    slot->entry = nullptr;
    ++m_holes;
    if (m_walks == 0 && m_holes > kHolesKept && m_holes * 2 > m_slots.size()) DropHoles();
}

void ComponentList::BeginWalk() {
    if (m_walks == 0) Settle();
    ++m_walks;
}

void ComponentList::EndWalk() {
    if (--m_walks == 0) Settle();
}

void ComponentList::Settle() {
    if (m_epoch != HierarchyOrderEpoch()) {
        m_epoch = HierarchyOrderEpoch();
        DropHoles();
        for (Slot& slot : m_slots) slot.entry->m_key = slot.key = OrderKeyOf(*slot.component);
        std::stable_sort(m_slots.begin(), m_slots.end(), [](const Slot& a, const Slot& b) { return a.key < b.key; });
    }
    if (m_joining.empty()) return;
    std::vector<Slot> joining;
    joining.swap(m_joining);
    for (Slot& late : joining) Insert(*late.entry, *late.component);
    joining.clear();
    if (m_joining.empty()) m_joining.swap(joining);  // keep the storage
}

void ComponentList::DropHoles() {
    if (m_holes == 0) return;
    std::erase_if(m_slots, [](const Slot& slot) { return slot.component == nullptr; });
    m_holes = 0;
}

size_t ComponentLists::NextId() {
    static size_t next = 0;
    return next++;
}

}  // namespace engine
