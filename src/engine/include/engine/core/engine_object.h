#pragma once
// Base of everything a weak reference may point at (scene objects and components).
// Each live object owns one slot of a process-wide handle table; a slot's generation
// rises when its object dies, so a Ref<T> taken before reads empty afterwards.

#include <cstdint>

namespace engine {

class EngineObject {
public:
    EngineObject();
    /// A copy is a new object: it gets a fresh handle, never the original's.
    EngineObject(const EngineObject&);
    EngineObject& operator=(const EngineObject&) { return *this; }
    virtual ~EngineObject();

    uint32_t HandleIndex() const { return m_index; }
    uint32_t HandleGeneration() const { return m_generation; }

    /// The live object behind a handle, or nullptr when it died or never existed.
    static EngineObject* Resolve(uint32_t index, uint32_t generation);
    /// Number of live objects in the table (for leak checks in tests).
    static int LiveCount();

private:
    void Acquire();
    uint32_t m_index = 0;
    uint32_t m_generation = 0;
};

/// Untyped part of a weak reference; scene files and template copies rewrite it.
class RefBase {
public:
    RefBase() = default;
    explicit RefBase(const EngineObject* object) { Set(object); }

    void Set(const EngineObject* object) {
        m_index = object ? object->HandleIndex() : 0;
        m_generation = object ? object->HandleGeneration() : 0;
    }
    void Reset() { m_index = 0; m_generation = 0; }
    EngineObject* GetObject() const {
        return m_generation == 0 ? nullptr : EngineObject::Resolve(m_index, m_generation);
    }
    /// True when the reference was set to something, alive or not.
    bool WasSet() const { return m_generation != 0; }
    bool operator==(const RefBase& other) const {
        return m_index == other.m_index && m_generation == other.m_generation;
    }

private:
    uint32_t m_index = 0;
    uint32_t m_generation = 0;
};

/// Weak reference to an object or component: reads as empty once the target died.
template <typename T>
class Ref : public RefBase {
public:
    using Target = T;
    Ref() = default;
    Ref(T* object) : RefBase(object) {}
    Ref(T& object) : RefBase(&object) {}
    Ref(std::nullptr_t) {}

    T* Get() const { return static_cast<T*>(GetObject()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
};

}  // namespace engine
