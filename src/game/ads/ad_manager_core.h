/*
 * Requests, shows and releases banner, interstitial and rewarded ads over two networks: the
 * primary one, whose ads are loaded ahead of time, and the secondary one, which is asked at show
 * time whether it is ready. The start step initialises both networks, connects the rewarded video
 * and begins the first loads; later requests and shows come from outside calls. Ad events travel
 * from an ad's signals through Subscribe to the virtual handlers, where a derived manager can act
 * on them. The subscription lists decide how long those callbacks live, and the destroy step
 * empties them.
 */
#pragma once
// What AdsManager and AdManager share: the same fields, the start step, the request
// and show operations over the two networks, and the event handlers, which do
// nothing here. Each manager overrides what differs (the handlers that log, the
// fallbacks). `Base` is the behaviour base of the manager (a plain behaviour or the
// single-instance base).

#include <memory>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/engine.h"

namespace game {

/// The secondary network's placement of rewarded videos.
inline constexpr const char* kRewardedPlacement = "rewardedVideo";

template <typename Base>
class AdManagerCore : public Base {
public:
    // Has to be spelled out, because declaring the copy constructor below suppresses the implicit
    // default one.
    AdManagerCore() = default;
    /// Copies the settings; the copy holds no ads and no subscriptions.
    AdManagerCore(const AdManagerCore& other)
        : Base(other),
          AndroidInstID(other.AndroidInstID), AndroidBannerID(other.AndroidBannerID),
          AndroidRewardedID(other.AndroidRewardedID), AndroidAppID(other.AndroidAppID),
          IosInstID(other.IosInstID), IosRewID(other.IosRewID), IosAppID(other.IosAppID),
          VidnetAdAppIdIOS(other.VidnetAdAppIdIOS), VidnetAdAppIdAndroid(other.VidnetAdAppIdAndroid),
          AppId(other.AppId), interstitialInterval(other.interstitialInterval) {}

    // Empty until RequestBanner or ShowBanner creates one, and again after HideBanner.
    std::shared_ptr<adnet::Banner> bannerView;
    // Replaced by each RequestInterstitial; the show methods test it for null and for being
    // loaded, since loading ends some time after the request.
    std::shared_ptr<adnet::Interstitial> interstitial;
    // Taken from the network's Instance() in the start step rather than created here, so later
    // requests load into the same object.
    std::shared_ptr<adnet::RewardedVideo> rewardBasedVideo;
    // Smoothed frame time, updated by OnFrame.
    float deltaTime = 0.0f;
    // A static of a class template exists once per `Base`, so AdsManager and AdManager each have
    // their own message.
    static inline std::string outputMessage;
    std::string AndroidInstID;
    std::string AndroidBannerID;
    std::string AndroidRewardedID;
    std::string AndroidAppID;
    std::string IosInstID, IosRewID, IosAppID;
    std::string VidnetAdAppIdIOS;
    std::string VidnetAdAppIdAndroid;
    // Overwritten from VidnetAdAppIdAndroid in the start step, so a value set earlier is lost.
    std::string AppId;
    /// Seconds after an interstitial closed before the networks show another one.
    float interstitialInterval = 60.0f;

    static const std::string& OutputMessage() { return outputMessage; }
    static void SetOutputMessage(std::string message) { outputMessage = std::move(message); }

    // Starts both loads without waiting for either; the outcomes arrive separately through the
    // interstitial and rewarded-video handlers.
    void RequestPrimaryBoth() {
        RequestInterstitial();
        RequestRewardBasedVideo();
    }

    // Swaps in a new interstitial. The old ad is destroyed and its subscriptions dropped first, so
    // that m_interstitialEvents only ever holds callbacks of the current one.
    void RequestInterstitial() {
        if (interstitial) interstitial->Destroy();
        m_interstitialEvents.clear();
        interstitial = adnet::Interstitial::Create(AndroidInstID);
        Subscribe(m_interstitialEvents, interstitial->OnAdLoaded, &AdManagerCore::HandleInterstitialLoaded);
        Subscribe(m_interstitialEvents, interstitial->OnAdFailedToLoad, &AdManagerCore::HandleInterstitialFailedToLoad);
        Subscribe(m_interstitialEvents, interstitial->OnAdOpening, &AdManagerCore::HandleInterstitialOpened);
        Subscribe(m_interstitialEvents, interstitial->OnAdClosed, &AdManagerCore::HandleInterstitialClosed);
        Subscribe(m_interstitialEvents, interstitial->OnAdLeavingApplication,
                  &AdManagerCore::HandleInterstitialLeftApplication);
        // Loading comes last: with the handlers already connected, a result that arrives quickly
        // is not missed.
        interstitial->LoadAd(CreateAdRequest());
    }

    // Does nothing before the start step has set rewardBasedVideo. It makes no subscriptions,
    // because the object is reused and those from OnStart still hold.
    void RequestRewardBasedVideo() {
        if (rewardBasedVideo) rewardBasedVideo->LoadAd(CreateAdRequest(), AndroidRewardedID);
    }

    // Builds a new request on each call, so the banner, interstitial and rewarded loads share one
    // set of options. A change here affects all three.
    adnet::AdRequest CreateAdRequest() const {
        return adnet::AdRequestBuilder()
            .AddTestDevice("SIMULATOR")
            .AddTestDevice("0123456789ABCDEF0123456789ABCDEF")
            .AddKeyword("game")
            .SetGender(adnet::Gender::Male)
            .SetBirthday({1985, 1, 1})
            .TagForChildDirectedTreatment(false)
            .AddExtra("color_bg", "9B30FF")
            .Build();
    }

    // Follows the same order as RequestInterstitial: destroy, clear, create, subscribe, load.
    // Unlike ShowBanner, it connects the banner's events to the handlers.
    void RequestBanner() {
        if (bannerView) bannerView->Destroy();
        m_bannerEvents.clear();
        bannerView = adnet::Banner::Create(AndroidBannerID, adnet::AdSize::SmartBanner, adnet::AdPosition::Top);
        Subscribe(m_bannerEvents, bannerView->OnAdLoaded, &AdManagerCore::HandleAdLoaded);
        Subscribe(m_bannerEvents, bannerView->OnAdFailedToLoad, &AdManagerCore::HandleAdFailedToLoad);
        Subscribe(m_bannerEvents, bannerView->OnAdOpening, &AdManagerCore::HandleAdOpened);
        Subscribe(m_bannerEvents, bannerView->OnAdClosed, &AdManagerCore::HandleAdClosed);
        Subscribe(m_bannerEvents, bannerView->OnAdLeavingApplication, &AdManagerCore::HandleAdLeftApplication);
        bannerView->LoadAd(CreateAdRequest());
    }

    /// Replaces the stored banner with a new one, without subscribing. It is loaded
    /// too, since a banner that is never loaded never shows; the one it replaces
    /// leaves the screen with its last handle.
    void ShowBanner() {
        bannerView = adnet::Banner::Create(AndroidBannerID, adnet::AdSize::SmartBanner, adnet::AdPosition::Top);
        bannerView->LoadAd(CreateAdRequest());
    }

    // Destroys the banner instead of merely hiding it, so showing one again takes a new request.
    // The reset makes a second call return at the null test.
    void HideBanner() {
        if (!bannerView) return;
        bannerView->Destroy();
        bannerView.reset();
    }

    /// The interstitial the screens ask for: the secondary network first (then fresh
    /// primary requests), else the loaded primary interstitial, else nothing.
    void ShowInterstitialVidnetAd() {
        // Without an argument the network is asked about its default placement; ShowRewVideo names
        // its placement instead.
        if (adnet::VideoNetwork::IsReady()) {
            adnet::VideoNetwork::Show();
            RequestInterstitial();
            RequestRewardBasedVideo();
            return;
        }
        // This branch requests no replacement, so a further primary interstitial needs a separate
        // RequestInterstitial call.
        if (interstitial && interstitial->IsLoaded()) interstitial->Show();
    }

    // Tries the primary network first, the reverse of ShowInterstitialVidnetAd. A null
    // interstitial and one still loading are treated alike: both go to the virtual hook, where a
    // manager may supply a fallback.
    void ShowInterstitialPrimary() {
        if (interstitial && interstitial->IsLoaded()) interstitial->Show();
        else WhenPrimaryInterstitialNotLoaded();
    }

    // Prefers the secondary network, whose outcome comes back through HandleShowResult. The
    // primary video is used only when that placement is not ready, and it reports through the
    // HandleRewardBasedVideo handlers instead.
    void ShowRewVideo() {
        if (adnet::VideoNetwork::IsReady(kRewardedPlacement)) {
            // The result may arrive after the manager is gone, so the callback keeps a reference
            // it can test instead of a raw `this`. The downcast in the callback is valid because
            // the reference was made from this very object.
            engine::Ref<engine::Component> self(this);
            adnet::VideoNetwork::Show(kRewardedPlacement, [self](adnet::ShowResult result) {
                if (auto* manager = static_cast<AdManagerCore*>(self.Get())) manager->HandleShowResult(static_cast<int>(result));
            });
            return;
        }
        if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) rewardBasedVideo->Show();
    }

    /// Result of a secondary-network rewarded video: failed = 0, skipped = 1, finished = 2.
    virtual void HandleShowResult(int /*result*/) {}

    // The handlers are empty rather than pure virtual, so a manager overrides just the events it
    // cares about.
    virtual void HandleAdLoaded(const adnet::AdEvent&) {}
    virtual void HandleAdFailedToLoad(const adnet::AdEvent&) {}
    virtual void HandleAdOpened(const adnet::AdEvent&) {}
    virtual void HandleAdClosed(const adnet::AdEvent&) {}
    virtual void HandleAdLeftApplication(const adnet::AdEvent&) {}
    virtual void HandleInterstitialLoaded(const adnet::AdEvent&) {}
    virtual void HandleInterstitialFailedToLoad(const adnet::AdEvent&) {}
    virtual void HandleInterstitialOpened(const adnet::AdEvent&) {}
    virtual void HandleInterstitialClosed(const adnet::AdEvent&) {}
    virtual void HandleInterstitialLeftApplication(const adnet::AdEvent&) {}
    virtual void HandleRewardBasedVideoLoaded(const adnet::AdEvent&) {}
    virtual void HandleRewardBasedVideoFailedToLoad(const adnet::AdEvent&) {}
    virtual void HandleRewardBasedVideoOpened(const adnet::AdEvent&) {}
    virtual void HandleRewardBasedVideoStarted(const adnet::AdEvent&) {}
    /// Grants nothing: the managers reward no video.
    virtual void HandleRewardBasedVideoRewarded(const adnet::AdEvent&) {}
    virtual void HandleRewardBasedVideoLeftApplication(const adnet::AdEvent&) {}

protected:
    /// What ShowInterstitialPrimary does when the primary interstitial is not loaded.
    virtual void WhenPrimaryInterstitialNotLoaded() {}

    // Both networks are initialised before the first requests at the end, and the rewarded
    // handlers are connected before its first load. An override must call this version, or
    // rewardBasedVideo stays null and no ad is loaded at the start.
    void OnStart() override {
        AppId = VidnetAdAppIdAndroid;
        adnet::VideoNetwork::Initialize(AppId);
        adnet::PrimaryNetwork::Initialize(AndroidAppID);
        adnet::AdSettings::SetInterstitialInterval(interstitialInterval);
        rewardBasedVideo = adnet::RewardedVideo::Instance();
        // Clearing first keeps a repeated start from connecting each handler twice.
        m_rewardedEvents.clear();
        Subscribe(m_rewardedEvents, rewardBasedVideo->OnAdLoaded, &AdManagerCore::HandleRewardBasedVideoLoaded);
        Subscribe(m_rewardedEvents, rewardBasedVideo->OnAdFailedToLoad, &AdManagerCore::HandleRewardBasedVideoFailedToLoad);
        Subscribe(m_rewardedEvents, rewardBasedVideo->OnAdOpening, &AdManagerCore::HandleRewardBasedVideoOpened);
        Subscribe(m_rewardedEvents, rewardBasedVideo->OnAdStarted, &AdManagerCore::HandleRewardBasedVideoStarted);
        Subscribe(m_rewardedEvents, rewardBasedVideo->OnAdRewarded, &AdManagerCore::HandleRewardBasedVideoRewarded);
        Subscribe(m_rewardedEvents, rewardBasedVideo->OnAdLeavingApplication,
                  &AdManagerCore::HandleRewardBasedVideoLeftApplication);
        RequestInterstitial();
        RequestRewardBasedVideo();
    }

    // Moves the average a tenth of the way towards the latest frame time, which evens out single
    // slow frames. From 0 with steady frames of 0.02 s it reads 0.002, then 0.0038, and closes in
    // on 0.02.
    void OnFrame() override { deltaTime += (engine::Time::DeltaTime() - deltaTime) * 0.1f; }

    // No handler of a destroyed manager runs.
    void OnDestroy() override {
        // The base class does its own teardown first; the lists are then emptied because their
        // callbacks hold a raw pointer to this manager.
        Base::OnDestroy();
        m_rewardedEvents.clear();
        m_interstitialEvents.clear();
        m_bannerEvents.clear();
    }

private:
    using Handler = void (AdManagerCore::*)(const adnet::AdEvent&);
    // Connects one signal to one handler and stores the subscription in `into`, whose clearing
    // ends it. The callback captures a raw `this`, so no subscription may outlive the manager.
    // Calling through the member pointer still dispatches virtually: although the pointer names
    // AdManagerCore's method, a derived override is the one that runs.
    void Subscribe(std::vector<adnet::Subscription>& into, adnet::AdSignal& signal, Handler handler) {
        into.push_back(signal.Subscribe([this, handler](const adnet::AdEvent& event) { (this->*handler)(event); }));
    }

    // Kept in three lists because the ads are replaced at different times: a new banner clears its
    // own callbacks without cutting off the interstitial or the rewarded video.
    std::vector<adnet::Subscription> m_rewardedEvents;
    std::vector<adnet::Subscription> m_interstitialEvents;
    std::vector<adnet::Subscription> m_bannerEvents;
};

/// The scene fields and the operations buttons may bind, for either manager.
template <typename T>
void RegisterAdManager(engine::ClassBuilder<T>& r) {
    // The `template` keyword is required because the type of `r` depends on T. The quoted names
    // are separate from the members, so renaming a member does not rename its registered field.
    r.template Field<std::string>("AndroidInstID", &T::AndroidInstID)
        .template Field<std::string>("AndroidBannerID", &T::AndroidBannerID)
        .template Field<std::string>("AndroidRewardedID", &T::AndroidRewardedID)
        .template Field<std::string>("AndroidAppID", &T::AndroidAppID)
        .template Field<std::string>("IosInstID", &T::IosInstID)
        .template Field<std::string>("IosRewID", &T::IosRewID)
        .template Field<std::string>("IosAppID", &T::IosAppID)
        .template Field<std::string>("VidnetAdAppIdIOS", &T::VidnetAdAppIdIOS)
        .template Field<std::string>("VidnetAdAppIdAndroid", &T::VidnetAdAppIdAndroid)
        .template Field<float>("interstitialInterval", &T::interstitialInterval);
    using Op = void (T::*)();
    // The methods are inherited, so `&T::RequestBanner` and the like are pointers into
    // AdManagerCore; the cast turns them into pointers to members of T.
    r.Operation("RequestPrimaryBoth", static_cast<Op>(&T::RequestPrimaryBoth))
        .Operation("RequestInterstitial", static_cast<Op>(&T::RequestInterstitial))
        .Operation("RequestRewardBasedVideo", static_cast<Op>(&T::RequestRewardBasedVideo))
        .Operation("RequestBanner", static_cast<Op>(&T::RequestBanner))
        .Operation("ShowBanner", static_cast<Op>(&T::ShowBanner))
        .Operation("HideBanner", static_cast<Op>(&T::HideBanner))
        .Operation("ShowInterstitialVidnetAd", static_cast<Op>(&T::ShowInterstitialVidnetAd))
        .Operation("ShowInterstitialPrimary", static_cast<Op>(&T::ShowInterstitialPrimary))
        .Operation("ShowRewVideo", static_cast<Op>(&T::ShowRewVideo));
    // Registered apart from the others because it takes the result as an int, which does not fit
    // Op.
    r.Operation("HandleShowResult", static_cast<void (T::*)(int)>(&T::HandleShowResult));
}

}  // namespace game
