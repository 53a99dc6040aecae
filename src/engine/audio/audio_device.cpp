/*
 * Keeps each engine's sound device, voices, volumes, pause flag and listeners in one AudioService,
 * which the static calls of AudioDevices and AudioSystem reach through State(). The null device
 * makes no sound but hands out voice numbers and counts calls. It fills in whenever no other
 * device is set, so Device() has one to return.
 */
#include "engine/audio/audio_device.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/audio/voice_budget.h"

namespace engine {

AudioDevice::~AudioDevice() = default;

uint32_t NullAudioDevice::Play(const AudioClip&, const VoiceParams&, float) {
    ++m_counts.plays;
    const uint32_t voice = m_nextVoice++;
    // After voice 0xFFFFFFFF the counter wraps to 0 and is moved on to 1.
    if (m_nextVoice == 0) m_nextVoice = 1;  // 0 means "no voice"
    m_live.insert(voice);
    m_counts.live = static_cast<int>(m_live.size());
    return voice;
}

void NullAudioDevice::Stop(uint32_t voice) {
    ++m_counts.stops;
    // Stopping an unknown or already stopped voice removes nothing but still counts as a stop.
    m_live.erase(voice);
    m_counts.live = static_cast<int>(m_live.size());
}

void NullAudioDevice::Update(uint32_t, const VoiceParams&) { ++m_counts.updates; }

void NullAudioDevice::SetPaused(bool paused) {
    ++m_counts.pauses;
    m_paused = paused;
}

void NullAudioDevice::SetListener(const Vec3&, const Quat&) { ++m_counts.listenerMoves; }

namespace {

class AudioService : public EngineService {
public:
    std::unique_ptr<AudioDevice> device = std::make_unique<NullAudioDevice>();
    VoiceBudget voices;
    uint32_t generation = 1;
    bool paused = false;
    std::vector<Ref<AudioListener>> listeners;
    float master = 1.0f;
    std::array<float, 2> channelVolume{1.0f, 1.0f};
    std::array<bool, 2> channelMuted{false, false};
};

// The current engine's audio. Outside any engine (nothing can play then) a silent
// stand-in answers.
AudioService& State() {
    if (Engine* engine = Engine::TryCurrent()) return engine->ServiceAs<AudioService>(ServiceSlot::Audio);
    static AudioService detached;
    return detached;
}

}  // namespace

void AudioDevices::SetDevice(std::unique_ptr<AudioDevice> device) {
    AudioService& s = State();
    s.device = device ? std::move(device) : std::make_unique<NullAudioDevice>();
    // Voices belong to the device that started them, so they go with it. The new generation number
    // lets holders of old voice numbers notice the change.
    s.voices.Clear();
    ++s.generation;
    // A new device has to be told of a pause already in force, because AudioSystem::SetPaused
    // passes on only changes.
    if (s.paused) s.device->SetPaused(true);
}

// On failure the current device stays in place. An empty `open` counts as a failure too.
bool AudioDevices::InstallDevice(const DeviceOpener& open) {
    std::string whyNot;
    std::unique_ptr<AudioDevice> device = open ? open(&whyNot) : nullptr;
    if (!device) {
        Log::Warning("Audio: no sound device (" + (whyNot.empty() ? std::string("no reason given") : whyNot) +
                     "); the game runs silent");
        return false;
    }
    SetDevice(std::move(device));
    return true;
}

AudioDevice& AudioDevices::Device() { return *State().device; }

VoiceBudget& AudioDevices::Voices() { return State().voices; }

uint32_t AudioDevices::DeviceGeneration() { return State().generation; }

void AudioSystem::SetPaused(bool paused) {
    AudioService& s = State();
    if (s.paused == paused) return;
    s.paused = paused;
    s.device->SetPaused(paused);
}

bool AudioSystem::IsPaused() { return State().paused; }

namespace {

// NaN would pass through the clamp and spoil every gain, so it becomes full volume.
float Clamped(float volume) { return std::isnan(volume) ? 1.0f : std::clamp(volume, 0.0f, 1.0f); }
// Every channel other than Music uses slot 0.
size_t ChannelIndex(AudioChannel channel) { return channel == AudioChannel::Music ? 1 : 0; }

}  // namespace

void AudioSystem::SetMasterVolume(float volume) { State().master = Clamped(volume); }
float AudioSystem::MasterVolume() { return State().master; }

void AudioSystem::SetChannelVolume(AudioChannel channel, float volume) {
    State().channelVolume[ChannelIndex(channel)] = Clamped(volume);
}
float AudioSystem::ChannelVolume(AudioChannel channel) { return State().channelVolume[ChannelIndex(channel)]; }

void AudioSystem::SetChannelMuted(AudioChannel channel, bool muted) { State().channelMuted[ChannelIndex(channel)] = muted; }
bool AudioSystem::ChannelMuted(AudioChannel channel) { return State().channelMuted[ChannelIndex(channel)]; }

float AudioSystem::Gain(AudioChannel channel) {
    const AudioService& s = State();
    const size_t i = ChannelIndex(channel);
    return s.channelMuted[i] ? 0.0f : s.master * s.channelVolume[i];
}

std::vector<Ref<AudioListener>>& AudioDevices::Listeners() { return State().listeners; }

std::unique_ptr<EngineService> MakeAudioService() { return std::make_unique<AudioService>(); }

}  // namespace engine
