/*
 * Runs a single ad overlay above the game. FullScreenAd::Show creates an object that survives
 * scene loads, and its view's Begin pauses audio, holds input and builds the widgets. OnFrame then
 * advances the clock, picture, countdown and progress bar until a click, the close key or
 * PressClose leads to Close, which restores audio, destroys the object and calls onClosed. Restore
 * does its work once per show, whether it is reached from Close or from OnDestroy. Current holds
 * the one view that the static calls reach.
 */
#include "adnet/full_screen_ad.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "adnet/ad_control.h"
#include "adnet/ad_widgets.h"
#include "adnet/house.h"
#include "engine/audio/audio_system.h"
#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/destroy.h"
#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace adnet {

// Above every canvas a scene is expected to have.
constexpr int kOverlaySortOrder = 30000;
// Frames the overlay is up before its picture shows: the worker decodes meanwhile.
constexpr int kFramesBeforePicture = 2;
const engine::Color kBackdrop{0.02f, 0.02f, 0.04f, 0.82f};
const engine::Color kCloseColour{0.15f, 0.15f, 0.17f, 0.95f};
const engine::Color kBadgeColour{0.98f, 0.78f, 0.12f, 1.0f};

/// The behaviour on the overlay object: animates the frames, counts down the close
/// button, and puts input and audio back however the overlay goes.
class FullScreenAdView : public engine::Behaviour {
public:
    void Begin(FullScreenRequest request);
    bool CanClose() const { return m_elapsed >= CloseAfter(); }
    float Countdown() const { return std::max(0.0f, CloseAfter() - m_elapsed); }
    void Close();
    void Click();

protected:
    void OnFrame() override;
    void OnDestroy() override { Restore(false); }

private:
    // Zero for anything but a video, so a still picture can be closed at once.
    float CloseAfter() const { return m_request.video ? m_request.creative->creative.closeAfter : 0.0f; }
    void Build();
    void ShowFrame();
    void ShowCloseButton();
    void Restore(bool inputNextFrame);

    FullScreenRequest m_request;
    ShownFrames m_frames;
    float m_elapsed = 0.0f;
    bool m_finished = false;
    // Starts true so that a view destroyed before Begin leaves audio and input alone.
    bool m_restored = true;
    bool m_audioWasPaused = false;
    // Minus one, here and in m_shownSeconds, matches no real value, so the first update goes
    // through.
    int m_shownFrame = -1;
    int m_framesUp = 0;
    int m_shownSeconds = -1;
    engine::Ref<engine::Image> m_picture;
    engine::Ref<engine::Image> m_progress;
    engine::Ref<engine::Text> m_closeLabel;
    engine::Ref<AdControl> m_closeButton;
};

namespace {

engine::Ref<FullScreenAdView>& Current() {
    static engine::Ref<FullScreenAdView> view;
    return view;
}

}  // namespace

void FullScreenAdView::Begin(FullScreenRequest request) {
    m_request = std::move(request);
    m_frames = ShownFrames(*m_request.creative);
    // Recorded before the pause, so Restore can put back what the game had, paused or not.
    m_audioWasPaused = engine::AudioSystem::IsPaused();
    engine::AudioSystem::SetPaused(true);
    engine::Input::SetHeld(true);
    m_restored = false;
    Build();
    ShowFrame();
    ShowCloseButton();
}

void FullScreenAdView::Build() {
    engine::SceneObject& root = Owner();
    auto& canvas = root.AddComponent<engine::Canvas>();
    canvas.sortOrder = kOverlaySortOrder;
    canvas.modal = true;

    AddImage(AddWidget(root, "Backdrop", {}), kBackdrop);

    engine::SceneObject& picture = AddWidget(root, "Creative", {{0.06f, 0.16f}, {0.94f, 0.9f}});
    // Clear for the first frames, while the worker decodes the first picture.
    engine::Image& image = AddImage(picture, {1.0f, 1.0f, 1.0f, 0.0f});
    image.preserveAspect = true;
    m_picture = &image;
    picture.AddComponent<AdControl>().onClick = [this] { Click(); };

    const Creative& creative = m_request.creative->creative;
    AddText(AddWidget(root, "Headline", {{0.1f, 0.03f}, {0.9f, 0.14f}}), creative.headline, 30.0f,
            engine::TextAnchor::MiddleCenter);

    engine::SceneObject& badge = AddWidget(root, "Badge", {{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {20.0f, -20.0f}, {56.0f, 30.0f}});
    AddImage(badge, kBadgeColour);
    AddText(AddWidget(badge, "Label", {}), "Ad", 20.0f, engine::TextAnchor::MiddleCenter, {0.05f, 0.05f, 0.05f, 1.0f});

    engine::SceneObject& close = AddWidget(root, "CloseButton", {{1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {-20.0f, -20.0f}, {64.0f, 64.0f}});
    AddImage(close, kCloseColour);
    m_closeButton = &close.AddComponent<AdControl>();
    m_closeButton->onClick = [this] { Close(); };
    m_closeLabel = &AddText(AddWidget(close, "Label", {}), "", 30.0f, engine::TextAnchor::MiddleCenter);

    if (m_request.video) {
        engine::SceneObject& bar = AddWidget(root, "Progress", {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {0.0f, 8.0f}});
        engine::Image& fill = AddImage(bar, kBadgeColour);
        fill.fillMethod = engine::FillMethod::Horizontal;
        fill.raycastTarget = false;
        fill.SetFillAmount(0.0f);
        m_progress = &fill;
    }
}

void FullScreenAdView::OnFrame() {
    if (m_restored) return;
    ++m_framesUp;
    // Unscaled time, so the ad keeps its pace when the game slows or stops its own clock.
    m_elapsed += engine::Time::UnscaledDeltaTime();
    const Creative& creative = m_request.creative->creative;
    if (m_request.video && !m_finished && m_elapsed >= creative.duration) {
        // Set before the callback, so onFinished is raised once even though the video loops until
        // it is closed.
        m_finished = true;
        if (m_request.onFinished) m_request.onFinished();
    }
    if (engine::Image* progress = m_progress.Get())
        progress->SetFillAmount(m_request.video ? m_elapsed / creative.duration : 1.0f);
    ShowFrame();
    ShowCloseButton();
    bool closeKey = false;
    {
        // Input is held back from the game, so the ad reads its own close keys through raw, which
        // ends with this block before Close runs.
        engine::Input::RawAccess raw;
        closeKey = engine::Input::GetKeyDown(engine::Key::Escape) ||
                   engine::Input::GetGamepadButtonDown(engine::GamepadButton::East);
    }
    if (closeKey && CanClose()) Close();
}

void FullScreenAdView::ShowFrame() {
    // The picture comes up on a set frame, waiting for the worker if it is late: when it
    // shows is part of the game's state, which a replay must see on the same frame.
    if (m_frames.Count() == 0 || m_framesUp < kFramesBeforePicture) return;
    const float rate = m_request.creative->creative.frameRate;
    // Loops a video: at 8 frames a second, 1.3 seconds gives floor(10.4) = 10, and with 4 frames
    // 10 % 4 shows frame 2. The Count test above keeps the modulo from dividing by zero.
    const int frame = m_request.video ? static_cast<int>(std::floor(m_elapsed * rate)) % m_frames.Count() : 0;
    if (frame == m_shownFrame) return;
    // A frame that could not be decoded: the last one stays up.
    auto pixels = m_frames.Get(frame);
    if (!pixels) return;
    m_shownFrame = frame;
    if (engine::Image* picture = m_picture.Get()) {
        picture->pixels = std::move(pixels);
        picture->color.a = 1.0f;
    }
}

void FullScreenAdView::ShowCloseButton() {
    // Rounds up, so the label reaches 0 only when CanClose is true: with closeAfter 5, 4.2 seconds
    // elapsed leaves 0.8 and still shows 1. The X and the enabled button therefore come together.
    const int seconds = static_cast<int>(std::ceil(Countdown()));
    if (seconds == m_shownSeconds) return;
    m_shownSeconds = seconds;
    if (engine::Text* label = m_closeLabel.Get()) label->text = seconds > 0 ? std::to_string(seconds) : "X";
    if (AdControl* button = m_closeButton.Get()) button->interactable = seconds == 0;
}

void FullScreenAdView::Click() {
    if (m_restored) return;
    const std::string& url = m_request.creative->creative.url;
    // onClicked is raised only after OpenURL reports success; a creative with no url ignores the
    // click.
    if (!url.empty() && engine::Application::OpenURL(url) && m_request.onClicked) m_request.onClicked();
}

void FullScreenAdView::Close() {
    if (m_restored || !CanClose()) return;
    // Must come before onClosed: if that handler shows another ad, its Begin then records the
    // game's audio state and not the pause set for this one.
    Restore(true);
    if (m_request.interstitial) House::NoteInterstitialClosed();
    // Taken out before Destroy, so the last line uses no member of a view that is going away.
    auto onClosed = std::move(m_request.onClosed);
    const bool finished = m_finished;
    engine::Destroy(Owner());
    if (onClosed) onClosed(finished);
}

// The click or key that closed the ad belongs to the ad: game input comes back at the
// start of the next frame, so no step later in this frame sees it.
void FullScreenAdView::Restore(bool inputNextFrame) {
    if (m_restored) return;
    m_restored = true;
    engine::AudioSystem::SetPaused(m_audioWasPaused);
    if (!inputNextFrame) return engine::Input::SetHeld(false);
    House::After(0.0, [] {
        // Captures nothing, as the view may be gone by then. An ad opened in the meantime keeps
        // input held.
        if (!FullScreenAd::Showing()) engine::Input::SetHeld(false);
    });
}

bool FullScreenAd::Show(FullScreenRequest request) {
    // One ad at a time: a second request, or one with no creative, is refused and changes nothing.
    if (Showing() || !request.creative) return false;
    engine::SceneObject& root = engine::SceneObject::Create("House ad");
    root.KeepAcrossLoads();
    FullScreenAdView& view = root.AddComponent<FullScreenAdView>();
    Current() = &view;
    view.Begin(std::move(request));
    return true;
}

bool FullScreenAd::Showing() {
    const FullScreenAdView* view = Current().Get();
    // Counts a closing ad as gone in the same frame, so onClosed may call Show again. Close
    // destroys the owner, hence the test on both view and owner.
    return view && !view->IsPendingDestroy() && !view->Owner().IsPendingDestroy();
}

bool FullScreenAd::PressClose() {
    if (!Showing()) return false;
    FullScreenAdView* view = Current().Get();
    if (!view->CanClose()) return false;
    view->Close();
    return true;
}

void FullScreenAd::PressCreative() {
    if (Showing()) Current().Get()->Click();
}

// Minus one tells no ad apart from 0, which means the ad can be closed now.
float FullScreenAd::CloseCountdown() { return Showing() ? Current().Get()->Countdown() : -1.0f; }

ENGINE_REGISTER(FullScreenAdView, engine::Behaviour) {}

}  // namespace adnet
