#include "game/core/splash.h"

namespace game {
namespace {

constexpr float kSplashSeconds = 3.5f;
constexpr float kFillPerSecond = 0.3f;

}  // namespace

void Splash::OnStart() {
    if (!loadingBar || !loadingPercentageText)
        engine::Log::Error("Splash on '" + Owner().name + "' needs its loadingBar and loadingPercentageText");
    StartRoutine(LoadNext(), "LoadNext");
}

void Splash::OnFrame() {
    // The image keeps its fill within [0, 1], so a full bar stays at 100 %.
    engine::Image* bar = loadingBar.Get();
    if (!bar) return;
    if (engine::Text* text = loadingPercentageText.Get()) text->text = engine::FormatPercent(bar->FillAmount());
    bar->SetFillAmount(bar->FillAmount() + engine::Time::DeltaTime() * kFillPerSecond);
}

engine::Routine Splash::LoadNext() {
    co_await engine::WaitSeconds(kSplashSeconds);
    // A splash at the end of the build list hands over to the first scene.
    const int count = engine::SceneManager::SceneCount();
    const int next = engine::SceneManager::ActiveSceneIndex() + 1;
    engine::SceneManager::LoadScene(count > 0 && next < count ? next : 0);
}

ENGINE_REGISTER(Splash, engine::Behaviour) {
    r.Field("loadingBar", &Splash::loadingBar).Field("loadingPercentageText", &Splash::loadingPercentageText);
}

}  // namespace game
