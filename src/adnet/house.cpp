/*
 * Keeps the ad state of the current engine and runs work that was put off to a later frame. After
 * and AfterDecode append to one list; RunDue, called as a frame starts, begins waiting decodings
 * and then runs the entries that have come due. The catalogue is read on the first request for it,
 * and that read also seeds the generator behind RollFill and PickCreative. Interstitial pacing
 * compares the time of the last close with the interval held in the same state.
 */
#include "adnet/house.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "adnet/ad_settings.h"
#include "engine/core/application.h"
#include "engine/core/engine_service.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/prefs/preferences.h"

namespace adnet {
namespace {

constexpr const char* kCatalogueFile = "ads/catalogue.json";
constexpr double kDefaultInterstitialInterval = 60.0;

// An entry takes one of two forms: After fills only call, while AfterDecode fills startDecoding
// and withDecoded and leaves call empty. RunDue tells them apart by withDecoded.
struct Scheduled {
    double due = 0.0;
    uint64_t requestFrame = 0;
    std::function<void()> call;
    std::function<std::shared_future<DecodeResult>()> startDecoding;  // AfterDecode's, until it is started
    std::shared_future<DecodeResult> decoding;                         // valid once started
    std::function<void(const DecodeResult&)> withDecoded;
};

// splitmix64: a fill decision sequence of its own, so ads never shift the game's
// random numbers, and the same catalogue seed gives the same fills.
class FillGenerator {
public:
    void Seed(uint64_t seed) { m_state = seed; }
    double Next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 53 bits, as many as a double holds exactly, are scaled by 2 to the power of -53,
        // so the result is at least 0 and always below 1.
        return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    uint64_t m_state = 1;
};

struct State {
    bool catalogueRead = false;
    std::optional<Catalogue> catalogue;
    std::string catalogueError;
    FillGenerator fill;

    std::vector<Scheduled> scheduled;
    // Far enough in the past that the first interstitial is not held back by pacing.
    double lastInterstitialClosed = -1e300;
    double interstitialInterval = kDefaultInterstitialInterval;

    std::string primaryAppId;
    bool primaryInitialized = false;
    std::shared_ptr<RewardedVideo> rewarded;
    VideoNetworkState video;
};

// The command line's switch: the process's, not an engine's.
bool g_switchedOff = false;

void RunDue();

// Everything held belongs to the engine that runs the ads, which destroys it with
// itself; another engine starts afresh. Due results are handed over as its frames start.
class HouseService : public engine::EngineService {
public:
    void FrameStart() override { RunDue(); }
    State state;
};

State& Current() {
    if (auto* service = engine::CurrentService<HouseService>(engine::ServiceSlot::Ads)) return service->state;
    // Outside any engine (or while one closes): a stand-in whose calls never come due.
    static State standIn;
    return standIn;
}

void ReadCatalogueOnce(State& s) {
    if (s.catalogueRead) return;
    // Set before reading, so a refused catalogue is neither read again nor logged again.
    s.catalogueRead = true;
    const std::filesystem::path file = House::AssetDirectory() / kCatalogueFile;
    auto read = ReadCatalogue(file, kCatalogueFile);
    if (!read) {
        s.catalogueError = "damaged catalogue: " + read.ErrorText();
        engine::Log::Error("Ad catalogue refused; no ads will load: " + read.ErrorText());
        return;
    }
    s.catalogue = std::move(read.Value());
    s.fill.Seed(s.catalogue->fillSeed);
}

// A call asked for in frame 10 with no delay runs in frame 11. With a long delay, its decoding
// starts in frame 12 and the call waits for its time.
void RunDue() {
    State& s = Current();
    const double now = engine::Time::UnscaledTime();
    const uint64_t frame = engine::Time::FrameCount();
    // The frame test keeps a zero delay from coming due in the frame that asked for it; the small
    // tolerance absorbs rounding in the summed times.
    auto isDue = [&](const Scheduled& entry) { return entry.requestFrame < frame && entry.due <= now + 1e-9; };
    // Frame requestFrame + 1 has been drawn once frame requestFrame + 2 starts.
    for (Scheduled& entry : s.scheduled)
        if (entry.startDecoding && (entry.requestFrame + 1 < frame || isDue(entry)))
            entry.decoding = std::exchange(entry.startDecoding, nullptr)();
    if (std::none_of(s.scheduled.begin(), s.scheduled.end(), isDue)) return;
    std::vector<Scheduled> due;
    std::vector<Scheduled> later;
    for (Scheduled& entry : s.scheduled) (isDue(entry) ? due : later).push_back(std::move(entry));
    // The list is replaced before any call runs, so a call that schedules more appends to the new
    // list and leaves the one being walked untouched.
    s.scheduled = std::move(later);
    // In the order they were asked for; a call may schedule more (for a later frame).
    for (Scheduled& entry : due) {
        // get() blocks until the worker has finished, which is what makes the frame wait for a
        // late decoding.
        if (entry.withDecoded) entry.withDecoded(entry.decoding.get());
        else if (entry.call) entry.call();
    }
}

}  // namespace

void AdSettings::SetSwitchedOff(bool off) { g_switchedOff = off; }

bool AdSettings::AdsOff() {
    return g_switchedOff || engine::Preferences::GetInt(kNoAdsKey) == 1;
}

void AdSettings::SetInterstitialInterval(double seconds) {
    // NaN and infinities fall back to the default; a negative interval becomes 0, which turns
    // pacing off.
    Current().interstitialInterval = std::isfinite(seconds) ? std::max(0.0, seconds) : kDefaultInterstitialInterval;
}

double AdSettings::InterstitialInterval() { return Current().interstitialInterval; }

void House::Attach() { Current(); }

std::filesystem::path House::AssetDirectory() { return engine::Application::AssetDirectory(); }

const Catalogue* House::GetCatalogue() {
    State& s = Current();
    ReadCatalogueOnce(s);
    return s.catalogue ? &*s.catalogue : nullptr;
}

const std::string& House::CatalogueError() {
    State& s = Current();
    ReadCatalogueOnce(s);
    return s.catalogueError;
}

void House::After(double seconds, std::function<void()> call) {
    State& s = Current();
    s.scheduled.push_back({engine::Time::UnscaledTime() + std::max(0.0, seconds), engine::Time::FrameCount(),
                           std::move(call), nullptr, {}, nullptr});
}

void House::AfterDecode(double seconds, std::function<std::shared_future<DecodeResult>()> startDecoding,
                        std::function<void(const DecodeResult&)> call) {
    State& s = Current();
    s.scheduled.push_back({engine::Time::UnscaledTime() + std::max(0.0, seconds), engine::Time::FrameCount(), nullptr,
                           std::move(startDecoding), {}, std::move(call)});
}

int House::PendingCount() { return static_cast<int>(Current().scheduled.size()); }

// Rates of 0 or less and 1 or more are settled without drawing, so they do not advance the fill
// sequence.
bool House::RollFill(double rate) {
    State& s = Current();
    if (rate >= 1.0) return true;
    if (rate <= 0.0) return false;
    return s.fill.Next() < rate;
}

// Going through GetCatalogue first ensures the generator is seeded before the draw. With weights 1
// and 3 the total is 4; a draw of 0.5 gives pick 2, which is past the first weight, and the
// remaining 1 is below 3, so the second creative is chosen.
const Creative* House::PickCreative(CreativeKind kind) {
    const Catalogue* catalogue = GetCatalogue();
    if (!catalogue) return nullptr;
    const std::vector<const Creative*> candidates = catalogue->CreativesOf(kind);
    if (candidates.empty()) return nullptr;
    double total = 0.0;
    for (const Creative* creative : candidates) total += creative->weight;
    double pick = Current().fill.Next() * total;
    for (const Creative* creative : candidates) {
        if (pick < creative->weight) return creative;
        pick -= creative->weight;
    }
    // Reached when rounding in the subtractions leaves pick at or above the last weight.
    return candidates.back();
}

bool House::InterstitialsPaced() {
    // The comparison is strict: with an interval of 60, a close at second 100 holds interstitials
    // back until second 160, when they may show again.
    return engine::Time::UnscaledTime() - Current().lastInterstitialClosed < AdSettings::InterstitialInterval();
}

void House::NoteInterstitialClosed() { Current().lastInterstitialClosed = engine::Time::UnscaledTime(); }

std::string& House::PrimaryAppId() { return Current().primaryAppId; }
bool& House::PrimaryInitialized() { return Current().primaryInitialized; }
std::shared_ptr<RewardedVideo>& House::RewardedInstance() { return Current().rewarded; }
VideoNetworkState& House::Video() { return Current().video; }

}  // namespace adnet
