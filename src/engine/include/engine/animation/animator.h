#pragma once
// A state machine of clips driven by triggers. Each state plays a clip on the
// transforms below the object (through the same pose code as Animation); transitions
// leave a state (or any state) when their trigger is set, cross-fading over their
// duration.
//
// Triggers: SetTrigger marks a trigger as set; it stays set until a transition uses
// it. The per-frame step takes at most one transition: the first transition from any
// state, in list order, whose trigger is set, else the first from the current state.
// That transition clears its trigger. A trigger no transition of the current state
// uses stays set, so it fires later from a state that has such a transition (clear it
// with ResetTrigger). A transition from any state may enter the current state again,
// restarting it.
//
// The default state (defaultState, or the first state) is entered in the creation
// step; states added in code after it are read at the next step or query, which
// enters the default state then. The per-frame step takes a transition, advances the
// states by scaled frame time × state speed and applies the pose. A disabled animator
// neither advances nor applies; triggers still collect.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_pose.h"
#include "engine/animation/animator_state_machine.h"
#include "engine/scene/behaviour.h"

namespace engine {

class Animator : public Behaviour {
public:
    Animator();
    /// Copies the state machine; the copy has not entered a state.
    Animator(const Animator& other);

    /// The CRC-32 of `name` read as a signed number: the id of a trigger or state.
    static int32_t StringToHash(std::string_view name);

    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    /// Empty: the first state.
    std::string defaultState;

    /// Appends a state. Editing `states` or `transitions` in place after the first
    /// step needs Rebuild().
    AnimatorState& AddState(std::string name, AnimationClipRef clip = {}, float speed = 1.0f, bool loop = true);
    void AddTransition(std::string from, std::string to, std::string trigger, float duration = 0.0f);
    void AddAnyStateTransition(std::string to, std::string trigger, float duration = 0.0f);
    /// Reads `states` and `transitions` again. Faults (unknown or repeated names) are
    /// logged as errors and the faulty entries left out; the current state is kept
    /// when it still exists.
    void Rebuild();

    void SetTrigger(int32_t id);
    void SetTrigger(std::string_view name);
    void ResetTrigger(int32_t id);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(int32_t id) const;
    /// For scene bindings and delayed calls, which pass a string.
    void SetTriggerByName(const std::string& name) { SetTrigger(std::string_view(name)); }
    void ResetTriggerByName(const std::string& name) { ResetTrigger(std::string_view(name)); }

    /// Enters the named state at once, or cross-fading over `duration` seconds.
    /// False (and a warning) when no state has the name.
    bool Play(std::string_view state, float duration = 0.0f);

    bool IsInState(std::string_view name) const;
    /// Empty before a state is entered.
    const std::string& CurrentStateName() const;
    /// StringToHash of the current state's name; 0 before a state is entered.
    int32_t CurrentStateHash() const;
    /// Seconds in the current state, times its speed (unwrapped), over its clip's
    /// length: 1.5 is half-way through the second pass. 0 for a state without clip.
    float NormalizedTime() const;
    /// True while a cross-fade into the current state runs.
    bool IsInTransition() const;

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    struct CompiledTransition {
        int from = -1;  // -1: any state
        int to = 0;
        int32_t trigger = 0;
        float duration = 0.0f;
    };
    struct Layer {
        int state = 0;
        double time = 0.0;
        float weight = 1.0f;
        float fadeFrom = 0.0f;  // weight when the running cross-fade began
    };

    /// Rebuilds when states or transitions were added since the last build.
    void EnsureBuilt() const;
    int FindState(std::string_view name) const;
    void Enter(int state, float duration);
    bool TakeTransition();
    void Advance(float deltaTime);
    float ClipTimeOf(const Layer& layer) const;
    std::string Who() const;

    std::vector<CompiledTransition> m_transitions;
    std::vector<int32_t> m_stateHashes;
    std::vector<int32_t> m_triggers;  // set and not yet used
    std::vector<Layer> m_layers;      // the current state last; earlier ones fade out
    AnimationPose m_pose;
    size_t m_builtStates = 0;
    size_t m_builtTransitions = 0;
    bool m_built = false;
    bool m_created = false;
    float m_fadeElapsed = 0.0f;
    float m_fadeDuration = 0.0f;
};

}  // namespace engine
