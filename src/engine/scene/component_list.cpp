/*
 * Keeps components sorted by hierarchy order in three parallel arrays whose slots don't shift
 * while a walk is running. During a walk a removal only nulls its slot, and additions wait in
 * m_joining until the outermost walk ends. Settle brings the arrays up to date, sorting again when
 * the hierarchy epoch has changed, and must run before an insertion's binary search. Entry and
 * list refer to each other, so whichever goes first clears the link.
 */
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

// Entries may outlive the list; clearing their links keeps a later Leave from reaching freed
// memory.
ComponentList::~ComponentList() {
    for (ListEntry* entry : m_entries)
        if (entry) entry->m_list = nullptr;
    for (Joiner& late : m_joining) late.entry->m_list = nullptr;
}

void ComponentList::Add(ListEntry& entry, Component& component) {
    // Linked even while waiting, so Leave can withdraw a component that joined during the current
    // walk.
    entry.m_list = this;
    if (m_walks > 0) {
        m_joining.push_back({&component, &entry});
        return;
    }
    Settle();
    Insert(entry, component);
}

void ComponentList::Insert(ListEntry& entry, Component& component) {
    const OrderKey key = OrderKeyOf(component);
    const size_t at = static_cast<size_t>(std::lower_bound(m_keys.begin(), m_keys.end(), key) - m_keys.begin());
    entry.m_key = key;
    // An equal key over a null slot is a hole left at this position; reusing it avoids shifting
    // the arrays.
    if (at < m_keys.size() && m_keys[at] == key && !m_components[at]) {
        m_components[at] = &component;  // back where it left
        m_entries[at] = &entry;
        --m_holes;
        return;
    }
    m_keys.insert(m_keys.begin() + static_cast<std::ptrdiff_t>(at), key);
    m_components.insert(m_components.begin() + static_cast<std::ptrdiff_t>(at), &component);
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at), &entry);
}

void ComponentList::Remove(ListEntry& entry) {
    entry.m_list = nullptr;
    auto late = std::find_if(m_joining.begin(), m_joining.end(), [&](const Joiner& j) { return j.entry == &entry; });
    if (late != m_joining.end()) {
        m_joining.erase(late);
        return;
    }
    // Several slots can share a key, so the entry itself is compared within the equal range.
    auto [first, last] = std::equal_range(m_keys.begin(), m_keys.end(), entry.m_key);
    size_t at = static_cast<size_t>(first - m_keys.begin());
    const size_t end = static_cast<size_t>(last - m_keys.begin());
    while (at < end && m_entries[at] != &entry) ++at;
    assert(at < end && "a listed component is missing from its list");
    if (at >= end) return;
    m_components[at] = nullptr;
    m_entries[at] = nullptr;
    ++m_holes;
    // 33 holes in 65 slots are dropped, 33 in 66 are not. Compacting during a walk would shift
    // slots under its index, so it waits.
    if (m_walks == 0 && m_holes > kHolesKept && m_holes * 2 > m_keys.size()) DropHoles();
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
        // Holes go first, because Sort dereferences every component.
        DropHoles();
        Sort();
    }
    if (m_joining.empty()) return;
    std::vector<Joiner> joining;
    joining.swap(m_joining);
    for (const Joiner& late : joining) Insert(*late.entry, *late.component);
    joining.clear();
    if (m_joining.empty()) m_joining.swap(joining);  // keep the storage
}

void ComponentList::Sort() {
    // Keys changed (objects moved): take them afresh and order by them.
    std::vector<size_t> order(m_keys.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
        m_keys[i] = OrderKeyOf(*m_components[i]);
    }
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return m_keys[a] < m_keys[b]; });
    std::vector<OrderKey> keys;
    std::vector<Component*> components;
    std::vector<ListEntry*> entries;
    for (size_t i : order) {
        keys.push_back(m_keys[i]);
        components.push_back(m_components[i]);
        entries.push_back(m_entries[i]);
        // Remove searches by the entry's key, so it must match the one in the array.
        entries.back()->m_key = keys.back();
    }
    m_keys.swap(keys);
    m_components.swap(components);
    m_entries.swap(entries);
}

void ComponentList::DropHoles() {
    if (m_holes == 0) return;
    size_t kept = 0;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (!m_components[i]) continue;
        m_keys[kept] = m_keys[i];
        m_components[kept] = m_components[i];
        m_entries[kept] = m_entries[i];
        ++kept;
    }
    m_keys.resize(kept);
    m_components.resize(kept);
    m_entries.resize(kept);
    m_holes = 0;
}

// The counter is shared by all ComponentLists objects, so a type has the same index in each.
size_t ComponentLists::NextId() {
    static size_t next = 0;
    return next++;
}

}  // namespace engine
