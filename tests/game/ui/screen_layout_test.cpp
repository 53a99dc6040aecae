// Every screen's buttons fit the window and stay apart at a desktop size and at a
// phone's portrait and landscape sizes.

#include <gtest/gtest.h>

#include "screen_driver.h"

using engine::Vec2;
using game::GameManager;
using game::SCREEN_NAME;

namespace {

struct Box {
    Vec2 min, max;
};

// Takes the smallest and largest coordinates over all four corners, so the result does not depend
// on the order in which they come.
Box BoxOf(const engine::SceneObject& widget) {
    const auto corners = widget.GetComponent<engine::RectTransform>()->ScreenCorners();
    Box box{corners[0], corners[0]};
    for (const Vec2& corner : corners) {
        box.min = glm::min(box.min, corner);
        box.max = glm::max(box.max, corner);
    }
    return box;
}

// Boxes have to share more than one pixel on both axes. Across, 0 to 100 and 99 to 200 do not
// overlap, because 99 < 100 - 1 is false; starting the second at 98 would make them overlap.
bool Overlap(const Box& a, const Box& b) {
    return a.min.x < b.max.x - 1 && b.min.x < a.max.x - 1 && a.min.y < b.max.y - 1 && b.min.y < a.max.y - 1;
}

void CheckScreens(test::Stage& stage, Vec2 window) {
    // A copy, so the loop does not walk the manager's own list while it shows screens.
    const std::vector<engine::Ref<game::UIScreen>> screens = GameManager::UI->UI_LIST;
    for (const auto& screen : screens) {
        if (screen->Name == SCREEN_NAME::LOADING) continue;  // it leaves the menu
        SCOPED_TRACE(engine::EnumName(screen->Name));
        GameManager::UI->Show(screen->Name);
        // Gives the screen's transition time to end before positions are measured.
        stage.RunFor(0.7);
        std::vector<std::pair<const engine::SceneObject*, Box>> buttons;
        for (const engine::Button* button : screen->Owner().GetComponentsInChildren<engine::Button>())
            if (button->Owner().GetComponent<engine::RectTransform>()) buttons.emplace_back(&button->Owner(), BoxOf(button->Owner()));
        for (size_t i = 0; i < buttons.size(); ++i) {
            const auto& [object, box] = buttons[i];
            EXPECT_GE(box.min.x, -1.0f) << object->name;
            EXPECT_GE(box.min.y, -1.0f) << object->name;
            EXPECT_LE(box.max.x, window.x + 1.0f) << object->name;
            EXPECT_LE(box.max.y, window.y + 1.0f) << object->name;
            // Starting at i + 1 compares each pair once and no button with itself.
            for (size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(Overlap(box, buttons[j].second)) << object->name << " and " << buttons[j].first->name;
        }
    }
}

TEST(ScreenLayoutTest, ButtonsFitAndStayApartOnEveryScreenAtDesktopAndPhoneSizes) {
    const Vec2 sizes[] = {{1280, 720}, {720, 1280}, {2340, 1080}, {1080, 2340}};
    for (const char* scene : {"Menu", "GameScene-1"}) {
        for (Vec2 size : sizes) {
            SCOPED_TRACE(std::string(scene) + " at " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
            // A new stage for each size, so no screen or scene state carries over.
            test::Stage stage(test::AssetsAt(FPS_ASSET_DIR));
            stage.Load("Menu");
            stage.Frames(2);
            if (std::string(scene) != "Menu") {
                GameManager::Instance().gameStatus = game::GAME_STATUS::GAME_PLAY;
                stage.Load(scene);
                stage.Frames(2);
            }
            // Set after loading, so the widgets have to follow a change of size.
            engine::UiSystem::SetScreenSize(static_cast<int>(size.x), static_cast<int>(size.y));
            CheckScreens(stage, size);
            // One of the screens shown may have stopped time, and the scale is static.
            engine::Time::SetTimeScale(1.0f);
        }
    }
}

}  // namespace
