#pragma once
// A banner of the primary network, for one ad unit, at the top or bottom of the
// screen. It shows once loaded (until hidden or destroyed), over the game's UI but
// under full-screen ads, and does not hold game input back. The smart-banner size
// spans the full width at a height chosen by the screen: 32 pixels for screens up
// to 400 pixels high, 50 up to 720, 90 above. Events: loaded, failed to load
// (message), opening (clicked), closed (back from its address), leaving the
// application. Dropping the last handle destroys it and takes it off the screen.

#include <memory>
#include <string>

#include "adnet/ad_request.h"
#include "adnet/ad_signal.h"
#include "engine/core/engine_object.h"

namespace adnet {

struct DecodedCreative;

enum class AdSize { SmartBanner, Standard };
enum class AdPosition { Top, Bottom };

class BannerView;

class Banner : public std::enable_shared_from_this<Banner> {
public:
    static std::shared_ptr<Banner> Create(std::string adUnitId, AdSize size, AdPosition position);
    ~Banner();
    Banner(const Banner&) = delete;
    Banner& operator=(const Banner&) = delete;

    AdSignal OnAdLoaded;
    AdSignal OnAdFailedToLoad;
    AdSignal OnAdOpening;
    AdSignal OnAdClosed;
    AdSignal OnAdLeavingApplication;

    /// Starts a load; on success the banner shows its creative (a new one replaces
    /// the old when it arrives).
    void LoadAd(const AdRequest& request);
    void Hide();
    void Show();
    /// Takes it off the screen for good: no further events. Idempotent.
    void Destroy();
    bool IsDestroyed() const { return m_destroyed; }
    /// On screen now: loaded, not hidden, not destroyed, ads on.
    bool IsVisible() const;
    const std::string& AdUnitId() const { return m_adUnitId; }
    AdSize Size() const { return m_size; }
    AdPosition Position() const { return m_position; }

    /// The height in pixels of a banner of `size` on a screen `screenHeight` pixels high.
    static int HeightFor(AdSize size, int screenHeight);
    /// Clicks it, as the pointer would.
    void Click();

private:
    Banner(std::string adUnitId, AdSize size, AdPosition position)
        : m_adUnitId(std::move(adUnitId)), m_size(size), m_position(position) {}
    void Emit(const AdSignal& signal, std::string message = {});
    void Display(std::shared_ptr<const DecodedCreative> creative);
    void RemoveView();

    std::string m_adUnitId;
    AdSize m_size;
    AdPosition m_position;
    engine::Ref<BannerView> m_view;
    std::shared_ptr<const DecodedCreative> m_creative;
    uint64_t m_loadGeneration = 0;
    bool m_hidden = false;
    bool m_destroyed = false;
};

}  // namespace adnet
