/*
 * Finds an entry's two widgets by child name and reads the stored level once, at creation; each
 * activation then draws that same level as a bar fill and a percentage. A level stored later shows
 * only on an item created after it.
 */
#include "game/ui/scene_item.h"

#include "game/core/app_constants.h"
#include "game/core/game_rules.h"
#include "game/core/stored_values.h"

namespace game {
namespace {

template <typename T>
T* WidgetAt(const engine::SceneObject& item, const char* frameName, const char* childName) {
    // A missing frame, child or component passes null down the chain, so each case ends in the one
    // log line and a null result.
    const engine::SceneObject* frame = item.FindChild(frameName);
    const engine::SceneObject* child = frame ? frame->FindChild(childName) : nullptr;
    T* widget = child ? child->GetComponent<T>() : nullptr;
    if (!widget)
        engine::Log::Error("SceneItem on '" + item.name + "': no widget at " + frameName + "/" + childName);
    return widget;
}

}  // namespace

void SceneItem::OnCreate() {
    progressBar = WidgetAt<engine::Image>(Owner(), "ProgressBar", "Bar");
    progressText = WidgetAt<engine::Text>(Owner(), "ProgressBar", "progressText");
    level = engine::Preferences::GetInt(NumberedKey(AppConstants::LEVEL, SceneNo));
}

void SceneItem::OnActivate() {
    const float fill = rules::SceneProgressFill(level);
    if (engine::Image* bar = progressBar.Get()) bar->SetFillAmount(fill);
    // Level 6 gives a fill of 0.5, so the number before the percent sign is made from 50.
    if (engine::Text* text = progressText.Get()) text->text = engine::FormatFloat(fill * 100.0f) + "%";
}

ENGINE_REGISTER(SceneItem, engine::Behaviour) { r.Field("SceneNo", &SceneItem::SceneNo); }

}  // namespace game
