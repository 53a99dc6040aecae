#pragma once
// Where the player hears from: scenes put it on the main camera. Each frame it gives
// the current audio device its object's world position and rotation.

#include "engine/scene/behaviour.h"

namespace engine {

/// One listener is heard at a time: the newest activated. Activating a second one
/// while another is active logs a warning, and the newest wins; when it is disabled,
/// the previous one still active is heard again.
class AudioListener : public Behaviour {
public:
    AudioListener() = default;
    AudioListener(const AudioListener& other) : Behaviour(other) {}

    /// The listener heard now, or nullptr when none is active.
    static AudioListener* Current();

protected:
    void OnActivate() override;
    void OnAfterFrame() override;
    void OnDisable() override;

private:
    void PushPose() const;
};

}  // namespace engine
