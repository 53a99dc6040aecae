/*
 * Loads a banner creative and keeps it on screen as a strip with a picture and a headline. A
 * successful load reaches Display, which replaces the old view with a new BannerView; from then on
 * the view places itself every frame from the banner's size and position and its own hidden flag.
 * Clicks travel the other way, from the strip to Banner::Click. The banner decides how long the
 * view lives, while the view holds the banner only weakly, so it does not keep a dropped banner
 * alive.
 */
#include "adnet/banner.h"

#include <utility>

#include "adnet/ad_control.h"
#include "adnet/ad_loading.h"
#include "adnet/creative_loader.h"
#include "adnet/ad_settings.h"
#include "adnet/ad_widgets.h"
#include "adnet/deferred_event.h"
#include "adnet/house.h"
#include "engine/core/application.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/destroy.h"
#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace adnet {

// Over the game's canvases, under full-screen ads.
constexpr int kBannerSortOrder = 29000;
constexpr int kStandardHeight = 50;
const engine::Color kStrip{0.06f, 0.07f, 0.09f, 0.96f};

/// The banner on screen: keeps its strip at the smart-banner height for the window,
/// and off the screen while ads are off or the banner is hidden.
class BannerView : public engine::Behaviour {
public:
    void Build(const std::shared_ptr<const DecodedCreative>& creative, std::weak_ptr<Banner> banner);
    void SetHidden(bool hidden) { m_hidden = hidden; }

protected:
    void OnFrame() override { Place(); }

private:
    void Place();

    std::weak_ptr<Banner> m_banner;
    engine::Ref<engine::SceneObject> m_strip;
    bool m_hidden = false;
    // No real height is -1, so the first Place lays the strip out.
    int m_height = -1;
    bool m_shown = true;
};

void BannerView::Build(const std::shared_ptr<const DecodedCreative>& creative, std::weak_ptr<Banner> banner) {
    m_banner = std::move(banner);
    auto& canvas = Owner().AddComponent<engine::Canvas>();
    canvas.sortOrder = kBannerSortOrder;
    canvas.scaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    canvas.scaleFactor = 1.0f;

    engine::SceneObject& strip = AddWidget(Owner(), "Strip", {});
    AddImage(strip, kStrip);
    strip.AddComponent<AdControl>().onClick = [this] {
        // The lock also keeps the banner alive until Click returns.
        if (auto owner = m_banner.lock()) owner->Click();
    };
    m_strip = &strip;

    engine::SceneObject& picture = AddWidget(strip, "Creative", {{0.0f, 0.0f}, {0.35f, 1.0f}});
    engine::Image& image = AddImage(picture, {1.0f, 1.0f, 1.0f, 1.0f});
    image.preserveAspect = true;
    image.raycastTarget = false;
    if (creative->firstFrame) image.pixels = creative->firstFrame;

    engine::SceneObject& headline = AddWidget(strip, "Headline", {{0.36f, 0.0f}, {0.98f, 1.0f}});
    engine::Text& text = AddText(headline, creative->creative.headline, 20.0f, engine::TextAnchor::MiddleLeft);
    text.bestFit = true;
    text.minFontSize = 10;
    text.maxFontSize = 26;
    text.wrap = false;
    Place();
}

void BannerView::Place() {
    auto banner = m_banner.lock();
    engine::SceneObject* strip = m_strip.Get();
    if (!banner || !strip) return;
    const bool shown = !m_hidden && !AdSettings::AdsOff();
    if (shown != m_shown) {
        m_shown = shown;
        strip->SetActive(shown);
    }
    // Layout is redone only when the height changes. A smart banner in a window growing from 700
    // to 800 pixels goes from 50 to 90; in one growing from 500 to 700 it stays at 50 and is left
    // alone.
    const int height = Banner::HeightFor(banner->Size(), static_cast<int>(engine::UiSystem::ScreenSize().y));
    if (height == m_height) return;
    m_height = height;
    auto* rect = strip->GetComponent<engine::RectTransform>();
    // Used for both the anchors and the pivot, so the strip lies against its screen edge and its
    // height extends inwards.
    const float edge = banner->Position() == AdPosition::Top ? 1.0f : 0.0f;
    rect->anchorMin = {0.0f, edge};
    rect->anchorMax = {1.0f, edge};
    rect->pivot = {0.5f, edge};
    rect->anchoredPosition = {0.0f, 0.0f};
    if (banner->Size() == AdSize::SmartBanner) rect->sizeDelta = {0.0f, static_cast<float>(height)};
    else {
        // Anchors meeting at the middle give a strip of fixed width 320 instead of one that spans
        // the screen.
        rect->anchorMin.x = rect->anchorMax.x = 0.5f;
        rect->sizeDelta = {320.0f, static_cast<float>(height)};
    }
}

int Banner::HeightFor(AdSize size, int screenHeight) {
    if (size == AdSize::Standard) return kStandardHeight;
    if (screenHeight <= 400) return 32;
    if (screenHeight <= 720) return 50;
    return 90;
}

std::shared_ptr<Banner> Banner::Create(std::string adUnitId, AdSize size, AdPosition position) {
    // The constructor is private, which rules out std::make_shared. The banner has to be held by a
    // shared_ptr because LoadAd and Display use weak_from_this.
    return std::shared_ptr<Banner>(new Banner(std::move(adUnitId), size, position));
}

Banner::~Banner() { Destroy(); }

void Banner::Emit(const AdSignal& signal, std::string message) {
    EmitLater(*this, signal, {AdFormat::Banner, m_adUnitId, std::move(message), {}});
}

void Banner::LoadAd(const AdRequest& /*request: the house network serves every request alike*/) {
    if (m_destroyed) return;
    // Numbers each load so that only the latest counts. If load 2 starts before load 1 answers, 1
    // finds the generation at 2 and is dropped without an event.
    const uint64_t generation = ++m_loadGeneration;
    std::weak_ptr<Banner> self = weak_from_this();
    LoadForAdUnit(m_adUnitId, CreativeKind::Banner, [self, generation](const LoadOutcome& outcome) {
        auto banner = self.lock();
        if (!banner || banner->m_destroyed || banner->m_loadGeneration != generation) return;
        // A failed reload leaves the current view and creative in place.
        if (!outcome.creative) {
            banner->OnAdFailedToLoad.Emit({AdFormat::Banner, banner->m_adUnitId, outcome.error, {}});
            return;
        }
        // Displayed before the event, so a handler of OnAdLoaded already finds the new view in
        // place.
        banner->Display(outcome.creative);
        banner->OnAdLoaded.Emit({AdFormat::Banner, banner->m_adUnitId, {}, {}});
    });
}

void Banner::Display(std::shared_ptr<const DecodedCreative> creative) {
    RemoveView();
    m_creative = creative;
    engine::SceneObject& root = engine::SceneObject::Create("House banner");
    root.KeepAcrossLoads();
    BannerView& view = root.AddComponent<BannerView>();
    // Set before Build, whose closing Place applies it; a Hide called before the load finished
    // therefore still holds.
    view.SetHidden(m_hidden);
    view.Build(creative, weak_from_this());
    m_view = &view;
}

void Banner::Hide() {
    m_hidden = true;
    if (BannerView* view = m_view.Get()) view->SetHidden(true);
}

void Banner::Show() {
    m_hidden = false;
    if (BannerView* view = m_view.Get()) view->SetHidden(false);
}

void Banner::Destroy() {
    if (m_destroyed) return;
    // Set once and never cleared: later loads return at once, and a pending one is ignored when it
    // arrives.
    m_destroyed = true;
    m_creative.reset();
    RemoveView();
}

void Banner::RemoveView() {
    if (BannerView* view = m_view.Get(); view && !view->Owner().IsPendingDestroy()) engine::Destroy(view->Owner());
    m_view = nullptr;
}

bool Banner::IsVisible() const {
    const BannerView* view = m_view.Get();
    return !m_destroyed && !m_hidden && view && !view->Owner().IsPendingDestroy() && !AdSettings::AdsOff();
}

void Banner::Click() {
    // The address is opened only for a visible banner with a creative, and no event is raised
    // unless OpenURL succeeds.
    if (!IsVisible() || !m_creative || !engine::Application::OpenURL(m_creative->creative.url)) return;
    Emit(OnAdOpening);
    Emit(OnAdLeavingApplication);
    Emit(OnAdClosed);
}

ENGINE_REGISTER(BannerView, engine::Behaviour) {}

}  // namespace adnet
