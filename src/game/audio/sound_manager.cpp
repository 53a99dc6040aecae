/*
 * Looks up the scene's audio sources by object name to play or stop them, and sorts music from
 * effects on the mix. The creation step publishes the player through GameManager::SFX, which is
 * how PlaySfx reaches it from anywhere.
 */
#include "game/audio/sound_manager.h"

#include <algorithm>

#include "game/core/game_manager.h"
#include "game/core/player_options.h"

namespace game {

void SoundManager::OnCreate() {
    GameManager::SFX = this;
    // Only music sources are moved; the others keep the channel they were set up with.
    for (const auto& source : sounds)
        if (source && IsMusic(source->Owner().name)) source->channel = engine::AudioChannel::Music;
    PlayerOptions::ApplyVolumes();
    ApplySoundSwitch();
}

bool SoundManager::IsMusic(const std::string& name) const {
    return std::find(music.begin(), music.end(), name) != music.end();
}

// Mutes the whole channel rather than the listed sources, so effects played outside this manager
// obey the switch too.
void SoundManager::ApplySoundSwitch() {
    engine::AudioSystem::SetChannelMuted(engine::AudioChannel::Effects, !GameManager::Instance().isSound);
}

// Silent when the scene has no player, but an unknown name still logs a warning through Find.
void PlaySfx(const std::string& name) {
    if (SoundManager* sfx = GameManager::SFX.Get()) sfx->Play(name, false);
}

// Skips empty entries; with duplicate names, later sources cannot be reached.
engine::AudioSource* SoundManager::GetSound(const std::string& name) const {
    for (const auto& source : sounds)
        if (source && source->Owner().name == name) return source.Get();
    return nullptr;
}

// GetSound plus a warning on a miss; `action` only completes the message.
engine::AudioSource* SoundManager::Find(const std::string& name, const char* action) const {
    engine::AudioSource* source = GetSound(name);
    if (!source) engine::Log::Warning(std::string("SoundManager: no sound named \"") + name + "\" to " + action);
    return source;
}

void SoundManager::Play(const std::string& name, bool loop) {
    engine::AudioSource* source = Find(name, "play");
    if (!source) return;
    source->Play();
    if (loop) source->loop = true;
}

void SoundManager::Stop(const std::string& name) {
    if (engine::AudioSource* source = Find(name, "stop")) source->Stop();
}

void SoundManager::StopAll() {
    for (const auto& source : sounds)
        if (source) source->Stop();
}

ENGINE_REGISTER(SoundManager, engine::Behaviour) { r.Field("sounds", &SoundManager::sounds).Field("music", &SoundManager::music); }

}  // namespace game
