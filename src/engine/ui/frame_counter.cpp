/*
 * Shows a frames-per-second reading on a canvas of its own, which is kept across scene loads.
 * Create adds the canvas and the child label before the counter itself, because OnCreate finds the
 * label by name and caches its Text. OnFrame then adds up frames and unscaled time, and rewrites
 * that text each time an interval has passed.
 */
#include "engine/ui/frame_counter.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/scene/registration.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

constexpr int kSortOrder = 29500;
// Reading returns a reference, so the case without a label needs a string that outlives the call.
const std::string kNoReading;
Ref<FrameCounter> g_instance;

}  // namespace

ENGINE_REGISTER(FrameCounter, Behaviour) {
    r.Field("interval", &FrameCounter::interval);
}

FrameCounter& FrameCounter::Create(bool shown) {
    SceneObject& root = SceneObject::Create("FrameCounter");
    root.KeepAcrossLoads();
    root.AddComponent<Canvas>().sortOrder = kSortOrder;
    SceneObject& label = SceneObject::Create("Reading", &root);
    RectTransform& rect = label.AddComponent<RectTransform>();
    // The top-left corner above the HUD's health bar, free on the menus too.
    rect.anchorMin = rect.anchorMax = rect.pivot = Vec2{0.0f, 1.0f};
    rect.anchoredPosition = Vec2{12.0f, -6.0f};
    rect.sizeDelta = Vec2{220.0f, 30.0f};
    Text& text = label.AddComponent<Text>();
    text.fontSize = 22.0f;
    text.color = Color{1.0f, 1.0f, 0.4f, 1.0f};
    FrameCounter& counter = root.AddComponent<FrameCounter>();
    counter.SetShown(shown);
    return counter;
}

FrameCounter* FrameCounter::Instance() { return g_instance.Get(); }

void FrameCounter::OnCreate() {
    g_instance = this;
    if (SceneObject* label = Owner().FindChild("Reading")) m_text = label->GetComponent<Text>();
}

void FrameCounter::SetShown(bool shown) {
    if (Canvas* canvas = Owner().GetComponent<Canvas>()) canvas->SetEnabled(shown);
    // Both totals restart, so that frames and time from before the switch do not enter the next
    // reading.
    m_frames = 0;
    m_since = 0.0;
}

bool FrameCounter::Shown() const {
    const Canvas* canvas = Owner().GetComponent<Canvas>();
    return canvas && canvas->Enabled();
}

const std::string& FrameCounter::Reading() const { return m_text ? m_text->text : kNoReading; }

void FrameCounter::OnFrame() {
    if (!m_text || !Shown()) return;
    ++m_frames;
    m_since += Time::UnscaledDeltaTime();
    if (m_since < interval) return;
    // The mean over the whole interval: 31 frames in 0.52 s give 59.6, shown as "60 fps".
    m_text->text = std::to_string(static_cast<int>(std::lround(m_frames / m_since))) + " fps";
    m_frames = 0;
    m_since = 0.0;
}

}  // namespace engine
