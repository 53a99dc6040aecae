#include "engine/audio/openal_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <set>
#include <unordered_map>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/stderr_capture.h"

namespace engine {
namespace {

std::string AlcErrorText(ALCenum error) {
    switch (error) {
        case ALC_NO_ERROR: return "no error code";
        case ALC_INVALID_DEVICE: return "invalid device";
        case ALC_INVALID_CONTEXT: return "invalid context";
        case ALC_INVALID_ENUM: return "invalid enum";
        case ALC_INVALID_VALUE: return "invalid value";
        case ALC_OUT_OF_MEMORY: return "out of memory";
        default: return "error " + std::to_string(error);
    }
}

std::string AlErrorText(ALenum error) {
    switch (error) {
        case AL_INVALID_NAME: return "invalid name";
        case AL_INVALID_ENUM: return "invalid enum";
        case AL_INVALID_VALUE: return "invalid value";
        case AL_INVALID_OPERATION: return "invalid operation";
        case AL_OUT_OF_MEMORY: return "out of memory";
        default: return "error " + std::to_string(error);
    }
}

/// OpenAL is right-handed with -Z forward; the engine is left-handed with +Z forward.
Vec3 ToAl(const Vec3& v) { return {v.x, v.y, -v.z}; }

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

template <typename Function>
Function Extension(const char* name) {
    void* address = alcGetProcAddress(nullptr, name);
    Function function = nullptr;
    static_assert(sizeof function == sizeof address);
    std::memcpy(&function, &address, sizeof function);
    return function;
}

}  // namespace

struct OpenAlDevice::Impl {
    struct Voice {
        ALuint source = 0;
        uint32_t id = 0;      // 0: free
        uint64_t serial = 0;  // start order: the oldest is taken over first
        VoiceParams params;
        ALuint buffer = 0;
        bool ownsBuffer = false;  // a clip without a shared owner: its buffer dies with the voice
        bool stereo = false;
        bool pausedByDevice = false;  // resumed by SetPaused(false)
        bool waiting = false;         // started while paused: played by SetPaused(false)
    };

    /// A clip's buffer, valid while that very clip lives: the key alone is not enough, a
    /// freed clip's address may be reused by another.
    struct CachedBuffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
        size_t count = 0;
        int rate = 0;
        int channels = 0;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;  // offline devices only

    std::vector<Voice> voices;
    bool poolFull = false;  // OpenAL gave no further source
    std::unordered_map<const AudioClip*, CachedBuffer> buffers;
    std::vector<ALuint> retired;  // buffers of gone or changed clips, deleted once no voice plays them
    uint32_t nextId = 1;
    uint64_t nextSerial = 1;
    bool paused = false;
    Vec3 listenerPosition{0.0f};
    Quat listenerRotation = kQuatIdentity;
    std::set<std::string> reported;

    ~Impl() {
        if (context) {
            Bind();
            for (Voice& voice : voices) {
                alSourceStop(voice.source);
                alSourcei(voice.source, AL_BUFFER, 0);
                if (voice.ownsBuffer) alDeleteBuffers(1, &voice.buffer);
                alDeleteSources(1, &voice.source);
            }
            for (auto& [clip, cached] : buffers) alDeleteBuffers(1, &cached.buffer);
            if (!retired.empty()) alDeleteBuffers(static_cast<ALsizei>(retired.size()), retired.data());
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    /// OpenAL's current context is process-wide; another device may have taken it.
    void Bind() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    void ReportOnce(const std::string& key, const std::string& text) {
        if (reported.insert(key).second) Log::Warning(text);
    }

    bool Check(const char* what) {
        const ALenum error = alGetError();
        if (error == AL_NO_ERROR) return true;
        ReportOnce(std::string("al: ") + what,
                   "Audio: OpenAL " + AlErrorText(error) + " while " + what + "; sound carries on without it");
        return false;
    }

    void DebugCheck([[maybe_unused]] const char* what) {
#ifndef NDEBUG
        Check(what);
#endif
    }

    Voice* Find(uint32_t id) {
        auto found = std::find_if(voices.begin(), voices.end(), [id](const Voice& v) { return id != 0 && v.id == id; });
        return found == voices.end() ? nullptr : &*found;
    }
    const Voice* Find(uint32_t id) const {
        auto found = std::find_if(voices.begin(), voices.end(), [id](const Voice& v) { return id != 0 && v.id == id; });
        return found == voices.end() ? nullptr : &*found;
    }

    ALint State(const Voice& voice) const {
        Bind();
        ALint state = AL_INITIAL;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        return state;
    }

    /// Stops the voice, frees its buffer if it owns one, and leaves the AL source
    /// rewound and empty for the next sound.
    void Release(Voice& voice) {
        alSourceRewind(voice.source);
        alSourcei(voice.source, AL_BUFFER, 0);
        if (voice.ownsBuffer && voice.buffer) alDeleteBuffers(1, &voice.buffer);
        const ALuint source = voice.source;
        voice = Voice{};
        voice.source = source;
    }

    ALuint MakeBuffer(const AudioClip& clip) {
        const int64_t bytes = clip.FrameCount() * clip.channels * static_cast<int64_t>(sizeof(int16_t));
        if (bytes > INT_MAX) {
            ReportOnce("size: " + clip.name, "Audio: clip '" + clip.name + "' is too long for one OpenAL buffer");
            return 0;
        }
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (!Check("making a buffer")) return 0;
        alBufferData(buffer, clip.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, clip.Samples().data(),
                     static_cast<ALsizei>(bytes), clip.sampleRate);
        if (!Check("filling a buffer")) {
            alDeleteBuffers(1, &buffer);
            alGetError();
            return 0;
        }
        return buffer;
    }

    /// Retires the buffers of clips that died and deletes retired buffers that no
    /// voice plays any more.
    void SweepBuffers() {
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (it->second.clip.expired()) {
                retired.push_back(it->second.buffer);
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
        std::erase_if(retired, [this](ALuint buffer) {
            for (Voice& voice : voices) {
                if (voice.id == 0 || voice.buffer != buffer) continue;
                if (State(voice) != AL_STOPPED) return false;
                Release(voice);  // ended on its own: its buffer may go
            }
            alDeleteBuffers(1, &buffer);
            return alGetError() == AL_NO_ERROR;  // else kept, and tried again later
        });
    }

    /// The clip's buffer; `owned` is set when the voice must delete it (a clip with
    /// no shared owner cannot be told apart from a later clip at its address).
    ALuint BufferFor(const AudioClip& clip, bool& owned) {
        SweepBuffers();
        const std::shared_ptr<const AudioClip> owner = clip.weak_from_this().lock();
        if (!owner) {
            owned = true;
            return MakeBuffer(clip);
        }
        owned = false;
        if (auto found = buffers.find(&clip); found != buffers.end()) {
            const CachedBuffer& cached = found->second;
            const bool sameClip = !cached.clip.owner_before(owner) && !owner.owner_before(cached.clip);
            const bool sameData = cached.count == clip.SampleCount() && cached.rate == clip.sampleRate &&
                                  cached.channels == clip.channels;
            if (sameClip && sameData) return cached.buffer;
            retired.push_back(cached.buffer);
            buffers.erase(found);
        }
        const ALuint buffer = MakeBuffer(clip);
        if (buffer) {
            buffers[&clip] = CachedBuffer{owner, buffer, clip.SampleCount(), clip.sampleRate, clip.channels};
            clip.ReleaseSamples();  // the buffer holds them; a clip from a file reads them again if asked
        }
        return buffer;
    }

    /// A free voice: an unused one, one whose sound ended, a new AL source while the
    /// pool may grow, else the oldest non-looping voice. nullptr when all loop.
    Voice* AcquireVoice() {
        for (Voice& voice : voices)
            if (voice.id == 0) return &voice;
        for (Voice& voice : voices)
            if (State(voice) == AL_STOPPED) {
                Release(voice);
                return &voice;
            }
        if (!poolFull && static_cast<int>(voices.size()) < kMaxVoices) {
            ALuint source = 0;
            alGenSources(1, &source);
            if (alGetError() == AL_NO_ERROR) {
                voices.push_back(Voice{});
                voices.back().source = source;
                return &voices.back();
            }
            poolFull = true;
        }
        const std::string count = std::to_string(voices.size());
        Voice* oldest = nullptr;
        for (Voice& voice : voices)
            if (!voice.params.loop && (!oldest || voice.serial < oldest->serial)) oldest = &voice;
        if (!oldest) {
            ReportOnce("all looping",
                       "Audio: all " + count + " voices play looping sounds; further sounds are not heard");
            return nullptr;
        }
        ReportOnce("stealing", "Audio: all " + count + " voices are busy; new sounds cut the oldest non-looping ones");
        Release(*oldest);
        return oldest;
    }

    void Apply(const Voice& voice) {
        const VoiceParams& p = voice.params;
        alSourcef(voice.source, AL_GAIN, std::isfinite(p.volume) ? std::max(p.volume, 0.0f) : 0.0f);
        // The model plays at the size of the pitch; a non-finite pitch plays nothing.
        alSourcef(voice.source, AL_PITCH, std::isfinite(p.pitch) ? std::fabs(p.pitch) : 0.0f);
        alSourcei(voice.source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        ApplyPlacement(voice);
    }

    static float Blend(const VoiceParams& p) {
        return std::isfinite(p.spatialBlend) ? std::clamp(p.spatialBlend, 0.0f, 1.0f) : 0.0f;
    }

    /// 0: at the listener; 1: at the world position; between: that share of the way
    /// from the listener to the world position, in the listener's frame.
    void ApplyPlacement(const Voice& voice) {
        const float blend = Blend(voice.params);
        const Vec3& position = voice.params.position;
        Vec3 placed{0.0f};
        bool relative = true;
        if (voice.stereo || blend <= 0.0f || !Finite(position)) {
            placed = Vec3{0.0f};
        } else if (blend >= 1.0f) {
            placed = ToAl(position);
            relative = false;
        } else {
            placed = ToAl(glm::inverse(listenerRotation) * (position - listenerPosition) * blend);
        }
        alSourcei(voice.source, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
        alSource3f(voice.source, AL_POSITION, placed.x, placed.y, placed.z);
    }

    uint32_t NextId() {
        const uint32_t id = nextId++;
        if (nextId == 0) nextId = 1;  // 0 means "no voice"
        return id;
    }
};

OpenAlDevice::OpenAlDevice(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

OpenAlDevice::~OpenAlDevice() = default;

namespace {

// OpenAL Soft gives "out of memory" or "invalid value" for any device that does not
// open; its reasons are the error lines it writes to standard error
// ("AL lib: (EE) ALCplaybackAlsa_open: Could not open playback device 'default': ...").
std::string NoDeviceReason(const std::string& openAlSaid) {
    constexpr std::string_view kErrorMark = "AL lib: (EE) ";
    std::string reasons;
    size_t start = 0;
    while (start < openAlSaid.size()) {
        size_t end = openAlSaid.find('\n', start);
        if (end == std::string::npos) end = openAlSaid.size();
        std::string_view line(openAlSaid.data() + start, end - start);
        start = end + 1;
        if (!line.starts_with(kErrorMark)) continue;
        line.remove_prefix(kErrorMark.size());
        // The reporting function's name ("ALCplaybackAlsa_open: ") says nothing to a player.
        if (const size_t colon = line.find(": "); colon != std::string_view::npos &&
                                                  line.substr(0, colon).find(' ') == std::string_view::npos)
            line.remove_prefix(colon + 2);
        if (line.starts_with("alc_cleanup")) continue;
        reasons += (reasons.empty() ? "" : "; ") + std::string(line);
    }
    return reasons.empty() ? "no output device could be opened" : "no output device could be opened: " + reasons;
}

// No effect sends: nothing here feeds a reverb or other effect slot, and every one of
// the mixer's voices (it sets aside a fixed pool, far more than kMaxVoices) would
// carry the filters and mixing state of each send, about 0.7 MiB in all.
std::vector<ALCint> PlaybackAttributes(ALCdevice* device) {
    std::vector<ALCint> attributes;
    if (alcIsExtensionPresent(device, "ALC_EXT_EFX")) attributes.insert(attributes.end(), {ALC_MAX_AUXILIARY_SENDS, 0});
    attributes.push_back(0);
    return attributes;
}

template <typename T>
std::unique_ptr<T> Refuse(std::string* whyNot, std::string reason) {
    if (whyNot) *whyNot = std::move(reason);
    return nullptr;
}

}  // namespace

std::unique_ptr<OpenAlDevice> OpenAlDevice::Open(std::string* whyNot) {
    auto impl = std::make_unique<Impl>();
    StderrCapture openAlSays;
    impl->device = alcOpenDevice(nullptr);
    const std::string said = openAlSays.Finish();
    if (!impl->device) {
        alcGetError(nullptr);  // its code tells nothing (see NoDeviceReason); cleared
        return Refuse<OpenAlDevice>(whyNot, NoDeviceReason(said));
    }
    impl->context = alcCreateContext(impl->device, PlaybackAttributes(impl->device).data());
    if (!impl->context)
        return Refuse<OpenAlDevice>(whyNot, "no OpenAL context on the output device: " +
                                                AlcErrorText(alcGetError(impl->device)));
    if (!alcMakeContextCurrent(impl->context))
        return Refuse<OpenAlDevice>(whyNot, "the OpenAL context cannot be made current: " +
                                                AlcErrorText(alcGetError(impl->device)));
    impl->voices.reserve(kMaxVoices);
    return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(std::move(impl)));
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::OpenOffline(int sampleRate, std::string* whyNot) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return Refuse<OpenAlDevice>(whyNot, "OpenAL offers no offline (loopback) devices");
    const auto openLoopback = Extension<LPALCLOOPBACKOPENDEVICESOFT>("alcLoopbackOpenDeviceSOFT");
    const auto supported = Extension<LPALCISRENDERFORMATSUPPORTEDSOFT>("alcIsRenderFormatSupportedSOFT");
    const auto render = Extension<LPALCRENDERSAMPLESSOFT>("alcRenderSamplesSOFT");
    if (!openLoopback || !supported || !render)
        return Refuse<OpenAlDevice>(whyNot, "OpenAL lacks the offline (loopback) functions");
    auto impl = std::make_unique<Impl>();
    impl->render = render;
    impl->device = openLoopback(nullptr);
    if (!impl->device) return Refuse<OpenAlDevice>(whyNot, "no offline OpenAL device");
    if (!supported(impl->device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
        return Refuse<OpenAlDevice>(whyNot, "offline mixing to stereo float at " + std::to_string(sampleRate) +
                                                " Hz is not supported");
    std::vector<ALCint> attributes{ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                   ALC_FREQUENCY, sampleRate};
    // Plain stereo panning, whatever the user's OpenAL configuration asks for.
    if (alcIsExtensionPresent(impl->device, "ALC_SOFT_HRTF"))
        attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    attributes.push_back(0);
    impl->context = alcCreateContext(impl->device, attributes.data());
    if (!impl->context)
        return Refuse<OpenAlDevice>(whyNot, "no OpenAL context on the offline device: " +
                                                AlcErrorText(alcGetError(impl->device)));
    impl->voices.reserve(kMaxVoices);
    return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(std::move(impl)));
}

uint32_t OpenAlDevice::Play(const AudioClip& clip, const VoiceParams& params, float startTime) {
    Impl& s = *m_impl;
    if ((clip.channels != 1 && clip.channels != 2) || clip.sampleRate <= 0 || clip.FrameCount() <= 0) {
        s.ReportOnce("unplayable: " + clip.name, "Audio: clip '" + clip.name + "' cannot be played (" +
                                                     std::to_string(clip.channels) + " channels, " +
                                                     std::to_string(clip.sampleRate) + " Hz, " +
                                                     std::to_string(clip.FrameCount()) + " frames)");
        return 0;
    }
    const float length = clip.Length();
    float offset = std::isfinite(startTime) ? std::max(startTime, 0.0f) : 0.0f;
    if (offset >= length) {
        if (!params.loop) return 0;  // past its end: nothing left to hear
        offset = std::fmod(offset, length);
    }
    s.Bind();
    alGetError();  // an unchecked error of an earlier call must not fail this one
    bool ownsBuffer = false;
    const ALuint buffer = s.BufferFor(clip, ownsBuffer);
    if (!buffer) return 0;
    Impl::Voice* voice = s.AcquireVoice();
    if (!voice) {
        if (ownsBuffer) alDeleteBuffers(1, &buffer);
        return 0;
    }
    voice->buffer = buffer;
    voice->ownsBuffer = ownsBuffer;
    voice->stereo = clip.channels == 2;
    voice->params = params;
    voice->serial = s.nextSerial++;
    if (voice->stereo && Impl::Blend(params) > 0.0f)
        s.ReportOnce("stereo: " + clip.name, "Audio: clip '" + clip.name +
                                                 "' is stereo and plays unplaced (OpenAL places mono clips only)");
    alGetError();  // what came before reported its own errors
    alSourcei(voice->source, AL_BUFFER, static_cast<ALint>(buffer));
    s.Apply(*voice);
    alSourcef(voice->source, AL_SEC_OFFSET, offset);
    if (s.paused)
        voice->waiting = true;
    else
        alSourcePlay(voice->source);
    if (!s.Check("starting a voice")) {
        s.Release(*voice);
        return 0;
    }
    voice->id = s.NextId();
    return voice->id;
}

void OpenAlDevice::Stop(uint32_t voice) {
    Impl::Voice* found = m_impl->Find(voice);
    if (!found) return;
    m_impl->Bind();
    m_impl->Release(*found);
    m_impl->DebugCheck("stopping a voice");
}

void OpenAlDevice::Update(uint32_t voice, const VoiceParams& params) {
    Impl::Voice* found = m_impl->Find(voice);
    if (!found) return;
    found->params = params;
    m_impl->Bind();
    m_impl->Apply(*found);
    m_impl->DebugCheck("changing a voice");
}

void OpenAlDevice::SetPaused(bool paused) {
    Impl& s = *m_impl;
    if (s.paused == paused) return;
    s.paused = paused;
    s.Bind();
    std::vector<ALuint> sources;
    for (Impl::Voice& voice : s.voices) {
        if (voice.id == 0) continue;
        if (paused && s.State(voice) == AL_PLAYING) {
            voice.pausedByDevice = true;
            sources.push_back(voice.source);
        } else if (!paused && (voice.pausedByDevice || voice.waiting)) {
            voice.pausedByDevice = voice.waiting = false;
            sources.push_back(voice.source);
        }
    }
    if (sources.empty()) return;
    const auto count = static_cast<ALsizei>(sources.size());
    if (paused)
        alSourcePausev(count, sources.data());
    else
        alSourcePlayv(count, sources.data());
    s.DebugCheck(paused ? "pausing voices" : "resuming voices");
}

void OpenAlDevice::SetListener(const Vec3& position, const Quat& rotation) {
    Impl& s = *m_impl;
    if (!Finite(position) || !std::isfinite(rotation.w) || !Finite(Vec3{rotation.x, rotation.y, rotation.z})) return;
    s.listenerPosition = position;
    s.listenerRotation = rotation;
    s.Bind();
    const Vec3 at = ToAl(rotation * kVecForward);
    const Vec3 up = ToAl(rotation * kVecUp);
    const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
    const Vec3 placed = ToAl(position);
    alListener3f(AL_POSITION, placed.x, placed.y, placed.z);
    alListenerfv(AL_ORIENTATION, orientation);
    // Partly placed voices sit relative to the listener: they follow it.
    for (const Impl::Voice& voice : s.voices) {
        const float blend = Impl::Blend(voice.params);
        if (voice.id != 0 && blend > 0.0f && blend < 1.0f) s.ApplyPlacement(voice);
    }
    s.DebugCheck("moving the listener");
}

OpenAlDevice::VoiceState OpenAlDevice::GetVoiceState(uint32_t voice) const {
    const Impl::Voice* found = m_impl->Find(voice);
    if (!found) return VoiceState::Unknown;
    if (found->waiting) return VoiceState::Waiting;
    switch (m_impl->State(*found)) {
        case AL_PLAYING: return VoiceState::Playing;
        case AL_PAUSED: return VoiceState::Paused;
        case AL_STOPPED: return VoiceState::Stopped;
        default: return VoiceState::Waiting;
    }
}

int OpenAlDevice::PlayingVoiceCount() const {
    int playing = 0;
    for (const Impl::Voice& voice : m_impl->voices) playing += m_impl->State(voice) == AL_PLAYING ? 1 : 0;
    return playing;
}

int OpenAlDevice::BufferCount() const {
    int count = static_cast<int>(m_impl->buffers.size() + m_impl->retired.size());
    for (const Impl::Voice& voice : m_impl->voices) count += voice.ownsBuffer && voice.buffer ? 1 : 0;
    return count;
}

std::string OpenAlDevice::Name() const {
    const ALCchar* name = alcGetString(m_impl->device, ALC_DEVICE_SPECIFIER);
    return name ? name : "";
}

int OpenAlDevice::EffectSendCount() const {
    ALCint sends = 0;
    alcGetIntegerv(m_impl->device, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
    return sends;
}

bool OpenAlDevice::Render(int frames, std::vector<float>& out) {
    if (!m_impl->render || frames <= 0) return false;
    out.assign(static_cast<size_t>(frames) * 2, 0.0f);
    m_impl->Bind();
    m_impl->render(m_impl->device, out.data(), frames);
    return true;
}

namespace {

// Makes an opened device the current one, or says why there is none.
bool InstallOpened(std::unique_ptr<OpenAlDevice> opened, const std::string& whyNot) {
    const std::string name = opened ? opened->Name() : "";
    const bool installed = AudioDevices::InstallDevice([&](std::string* reason) -> std::unique_ptr<AudioDevice> {
        if (!opened && reason) *reason = whyNot;
        return std::move(opened);
    });
    if (installed) Log::Info("Audio: sound plays on '" + name + "'");
    return installed;
}

}  // namespace

bool InstallOpenAlDevice() {
    std::string whyNot;
    auto device = OpenAlDevice::Open(&whyNot);
    return InstallOpened(std::move(device), whyNot);
}

OpenAlDeviceOpening::OpenAlDeviceOpening()
    : m_opened(std::async(std::launch::async, [] {
          Opened opened;
          opened.device = OpenAlDevice::Open(&opened.whyNot);
          return opened;
      })) {}

OpenAlDeviceOpening::~OpenAlDeviceOpening() {
    if (m_opened.valid()) m_opened.wait();
}

bool OpenAlDeviceOpening::Install() {
    if (!m_opened.valid()) return false;
    Opened opened = m_opened.get();
    return InstallOpened(std::move(opened.device), opened.whyNot);
}

}  // namespace engine
