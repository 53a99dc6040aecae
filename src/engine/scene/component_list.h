#pragma once
// Ordered lists of the components of one kind that are active and enabled: the
// behaviours to step, cameras, renderers, lights, ... A component joins in its
// activation step and leaves in its disabling step (or when it is freed), and the list
// keeps hierarchy order by comparing order keys, so the per-frame path walks only the
// components it needs and never the scene.
//
// A component that joins while the list is being walked is added when the walk ends;
// one that leaves during a walk leaves a hole that the walk skips. Joining again where
// it left (switching an object off and on) takes a binary search and no move.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/hierarchy_order.h"

namespace engine {

class Component;
class ComponentList;

/// A component's place in one list; it leaves when destroyed. A copy is not listed.
class ListEntry {
public:
    ListEntry() = default;
    ListEntry(const ListEntry&) {}
    ListEntry& operator=(const ListEntry&) { return *this; }
    ~ListEntry() { Leave(); }

    bool Listed() const { return m_list != nullptr; }
    void Join(ComponentList& list, Component& component);
    void Leave();
    /// Joins `list` when `listed`, else leaves whatever list it is in.
    void Set(ComponentList& list, Component& component, bool listed);

private:
    friend class ComponentList;
    ComponentList* m_list = nullptr;
    OrderKey m_key;  // the key the list sorted it by
};

class ComponentList {
public:
    ComponentList() = default;
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;
    virtual ~ComponentList();

    /// Calls `visit(Component&)` for each listed component in hierarchy order.
    template <typename F>
    void ForEach(F&& visit) {
        BeginWalk();
        for (size_t i = 0; i < m_components.size(); ++i)
            if (Component* component = m_components[i]) visit(*component);
        EndWalk();
    }
    /// The first listed component for which `accept(Component&)` holds, or nullptr.
    template <typename F>
    Component* FindFirst(F&& accept) {
        BeginWalk();
        Component* found = nullptr;
        for (size_t i = 0; i < m_components.size() && !found; ++i)
            if (Component* component = m_components[i]; component && accept(*component)) found = component;
        EndWalk();
        return found;
    }
    size_t Count() const { return m_components.size() - m_holes + m_joining.size(); }

private:
    friend class ListEntry;
    struct Joiner {
        Component* component;
        ListEntry* entry;
    };
    void Add(ListEntry& entry, Component& component);
    void Remove(ListEntry& entry);
    void BeginWalk();
    void EndWalk();
    /// Outside walks: sorts again after keys changed, adds late joiners, drops holes.
    void Settle();
    void Insert(ListEntry& entry, Component& component);
    void DropHoles();
    void Sort();

    // Side by side, by key; a walk reads only the components. A hole is a null
    // component (and entry) that keeps its key.
    std::vector<OrderKey> m_keys;
    std::vector<Component*> m_components;
    std::vector<ListEntry*> m_entries;
    std::vector<Joiner> m_joining;
    size_t m_holes = 0;
    uint64_t m_epoch = 0;
    int m_walks = 0;
};

/// A list of one type, with typed walks.
template <typename T>
class TypedList : public ComponentList {
public:
    template <typename F>
    void ForEach(F&& visit) {
        ComponentList::ForEach([&visit](Component& component) { visit(static_cast<T&>(component)); });
    }
    template <typename F>
    T* FindFirst(F&& accept) {
        return static_cast<T*>(
            ComponentList::FindFirst([&accept](Component& component) { return accept(static_cast<T&>(component)); }));
    }
    T* First() {
        return FindFirst([](T&) { return true; });
    }
};

/// One engine's lists, one per listed type.
class ComponentLists {
public:
    template <typename T>
    TypedList<T>& Of() {
        static const size_t id = NextId();
        if (id >= m_lists.size()) m_lists.resize(id + 1);
        if (!m_lists[id]) m_lists[id] = std::make_unique<TypedList<T>>();
        return static_cast<TypedList<T>&>(*m_lists[id]);
    }

private:
    static size_t NextId();
    std::vector<std::unique_ptr<ComponentList>> m_lists;
};

}  // namespace engine
