#pragma once
// The scene's named-sound player: finds an audio source by the name of its object.

#include <string>
#include <vector>

#include "platform/engine.h"

namespace game {

class SoundManager : public engine::Behaviour {
public:
    /// The scene's sources; lookups take the first whose object has the name.
    std::vector<engine::Ref<engine::AudioSource>> sounds;

    /// Plays the named source from the beginning (restarting it); turns its loop
    /// setting on only when `loop`, never off.
    void Play(const std::string& name, bool loop);
    void Stop(const std::string& name);
    void StopAll();
    /// The named source, or nullptr.
    engine::AudioSource* GetSound(const std::string& name) const;

protected:
    void OnCreate() override;

private:
    engine::AudioSource* Find(const std::string& name, const char* action) const;
};

}  // namespace game
