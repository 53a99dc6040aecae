#pragma once
// Base of the single-instance behaviours: the first instance registers itself and
// survives scene loads; a later copy (the menu scene loaded again) destroys itself.

#include <string>
#include <typeindex>

#include "platform/engine.h"

namespace game {

template <typename T>
class Singleton : public engine::Behaviour {
public:
    /// The registered instance; found by a search of the running scenes when none is
    /// registered yet. When no object of type T exists at all, one is made (with an
    /// error line) so that callers never dereference nothing.
    static T& Instance() {
        if (!m_instance) {
            if (T* found = engine::SceneObject::FindFirst<T>()) {
                m_instance = found;
                found->Owner().KeepAcrossLoads();
            } else {
                engine::Log::Error("No " + ClassName() + " in the loaded scenes; a new one was made");
                engine::SceneObject& object = engine::SceneObject::Create(ClassName());
                m_instance = &object.AddComponent<T>();
            }
        }
        return *m_instance.Get();
    }

protected:
    void OnCreate() override {
        if (!m_instance) {
            m_instance = static_cast<T*>(this);
            Owner().KeepAcrossLoads();
            engine::Log::Info("Singelton Created...");
        } else if (m_instance.Get() != this) {
            engine::Destroy(Owner());
        }
    }

private:
    static std::string ClassName() {
        const engine::ClassInfo* info = engine::ClassRegistry::Find(std::type_index(typeid(T)));
        return info ? info->name : "instance";
    }

    static inline engine::Ref<T> m_instance;
};

}  // namespace game
