#pragma once
// The scene's named-sound player: finds an audio source by the name of its object.
// Its music sources play on the mix's music channel, every other sound of the game
// (weapons, impacts, one-shots) on the effects channel. The game's sound switch
// (GameManager::isSound) mutes the effects channel: a new player applies it and the
// stored volumes in its creation step, the settings panel on each press.

#include <string>
#include <vector>

#include "platform/engine.h"

namespace game {

class SoundManager : public engine::Behaviour {
public:
    /// The scene's sources; lookups take the first whose object has the name.
    std::vector<engine::Ref<engine::AudioSource>> sounds;
    /// Names of the sources that are music, which the sound switch leaves alone.
    std::vector<std::string> music{"GamePlay"};

    /// Plays the named source from the beginning (restarting it); turns its loop
    /// setting on only when `loop`, never off.
    void Play(const std::string& name, bool loop);
    void Stop(const std::string& name);
    void StopAll();
    /// The named source, or nullptr.
    engine::AudioSource* GetSound(const std::string& name) const;
    /// Mutes every sound effect while the game's sound switch is off, unmutes them
    /// when it is on; music keeps playing either way.
    void ApplySoundSwitch();
    bool IsMusic(const std::string& name) const;

protected:
    void OnCreate() override;

private:
    engine::AudioSource* Find(const std::string& name, const char* action) const;
};

/// Plays a sound once through the scene's sound player, if the scene has one.
void PlaySfx(const std::string& name);

}  // namespace game
