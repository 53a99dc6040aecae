#include "engine/audio/audio_device.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

AudioDevice::~AudioDevice() = default;

uint32_t NullAudioDevice::Play(const AudioClip&, const VoiceParams&, float) {
    ++m_counts.plays;
    const uint32_t voice = m_nextVoice++;
    if (m_nextVoice == 0) m_nextVoice = 1;  // 0 means "no voice"
    m_live.insert(voice);
    m_counts.live = static_cast<int>(m_live.size());
    return voice;
}

void NullAudioDevice::Stop(uint32_t voice) {
    ++m_counts.stops;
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
    uint32_t generation = 1;
    bool paused = false;
    std::vector<Ref<AudioListener>> listeners;
};

// The current engine's audio. Outside any engine (nothing can play then) a silent
// stand-in answers.
AudioService& State() {
    if (Engine* engine = Engine::TryCurrent()) return engine->ServiceAs<AudioService>(ServiceSlot::Audio);
    static AudioService detached;
    return detached;
}

}  // namespace

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
    AudioService& s = State();
    s.device = device ? std::move(device) : std::make_unique<NullAudioDevice>();
    ++s.generation;
    if (s.paused) s.device->SetPaused(true);
}

bool AudioSystem::InstallDevice(const DeviceOpener& open) {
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

AudioDevice& AudioSystem::Device() { return *State().device; }

uint32_t AudioSystem::DeviceGeneration() { return State().generation; }

void AudioSystem::SetPaused(bool paused) {
    AudioService& s = State();
    if (s.paused == paused) return;
    s.paused = paused;
    s.device->SetPaused(paused);
}

bool AudioSystem::IsPaused() { return State().paused; }

std::vector<Ref<AudioListener>>& AudioSystem::Listeners() { return State().listeners; }

std::unique_ptr<EngineService> MakeAudioService() { return std::make_unique<AudioService>(); }

}  // namespace engine
