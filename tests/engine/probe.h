#pragma once
// A behaviour that writes each step it receives to a journal ("label:Step"), and
// runs optional hooks from its steps, for tests of the engine model.

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace test {

std::vector<std::string>& Journal();
/// Journal entries that start with `label` + ":".
std::vector<std::string> JournalOf(const std::string& label);

enum class ProbeMode { Idle, Busy, Broken = 7 };

class Probe : public engine::Behaviour {
public:
    std::string label = "probe";
    float speed = 0.0f;
    int count = 0;
    bool flag = false;
    engine::Vec3 offset{0.0f};
    engine::Color tint{1.0f};
    ProbeMode mode = ProbeMode::Idle;
    engine::Ref<engine::SceneObject> other;
    engine::Ref<Probe> partner;
    std::vector<engine::Ref<engine::SceneObject>> others;
    engine::TemplateRef crateTemplate;
    engine::AssetPath asset;
    engine::Event onUse;

    std::function<void(Probe&)> onCreate, onActivate, onStart, onFrame, onDisable, onDestroy;
    std::vector<float> hits;

    void Ping();
    void Hit(float amount);
    engine::Routine Tick();

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnAfterFrame() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Note(const char* step);
};

/// A second class, to test messages that only some behaviours answer.
class Listener : public engine::Behaviour {
public:
    int pings = 0;
    void Ping() { ++pings; }
};

}  // namespace test
