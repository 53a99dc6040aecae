/*
 * Drives the game through its own buttons and controls, from the menu through a set number of won
 * levels to the exit button. BeforeFrame runs once per frame: it checks for lack of progress,
 * chooses an action from the modal canvas, the scene and the game status, and sends the controls.
 * Clicks are spread over frames by m_clicker, and no new choice is made while one is under way. A
 * run that gets stuck or dies too often sets m_failure, after which no further action is chosen.
 */
#include "app/autoplay/autoplay.h"

#include <charconv>
#include <cstdio>
#include <iostream>

#include "engine/core/time.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_manager.h"
#include "game/core/game_scene.h"

namespace app::autoplay {
namespace {

constexpr std::string_view kScenePrefix = "GameScene-";
// Unscaled seconds between two clicks.
constexpr double kClickPause = 0.6;
// Unscaled seconds on the level-complete screen before moving on.
constexpr double kResultsSeconds = 2.5;
// Each level asks for this many kills per career level.
constexpr int kKillsPerLevel = 5;

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

}  // namespace

// The whole rest of the name must be a number of at least 1: "GameScene-3" gives 3, while
// "GameScene-3b", "GameScene-0" and a bare "GameScene-" give nothing.
std::optional<int> SceneButtonNumber(const std::string& scene) {
    if (!scene.starts_with(kScenePrefix)) return std::nullopt;
    const char* first = scene.data() + kScenePrefix.size();
    const char* last = scene.data() + scene.size();
    int number = 0;
    auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc() || end != last || number < 1) return std::nullopt;
    return number;
}

Autoplay::Autoplay(AutoplaySettings settings) : m_settings(std::move(settings)), m_random(m_settings.seed) {
    m_controls.ReadBindings(m_settings.bindingFile);
}

void Autoplay::Progress() { m_progressAt = engine::Time::UnscaledTime(); }

std::string Autoplay::Where() const {
    if (m_sceneIndex == 0 || !m_level.Get()) return "the menu";
    return m_settings.scene + " level " + std::to_string(m_levelNumber);
}

// The time since the last Progress call is what counts; scene changes, level starts, kills and
// wins each restart it.
void Autoplay::WatchProgress() {
    if (engine::Time::UnscaledTime() - m_progressAt < kNoProgressSeconds) return;
    m_failure = "autoplay: stuck in " + Where() + ": no progress for " +
                std::to_string(static_cast<int>(kNoProgressSeconds)) + " s of game time";
}

// A request that comes too early, or with no target, is simply dropped. Callers ask again each
// frame until the click is taken, so they need no state of their own.
void Autoplay::Click(engine::Selectable* target) {
    const double now = engine::Time::UnscaledTime();
    if (!target || m_clicker.Busy() || (m_clickedAt >= 0.0 && now - m_clickedAt < kClickPause)) return;
    m_clicker.Click(*target);
    m_clickedAt = now;
}

void Autoplay::BeforeFrame() {
    if (!m_failure.empty()) {
        // The controls are still sent each frame after a failure, though nothing new is decided.
        m_controls.Send();
        return;
    }
    WatchProgress();
    const int index = engine::SceneManager::ActiveSceneIndex();
    if (index != m_sceneIndex) {
        m_sceneIndex = index;
        m_controls.ReadBindings(m_settings.bindingFile);
        Progress();
    }
    if (!m_clicker.Busy()) {
        // Tested before the scene, because an ad may cover the menu as well as a level and holds
        // game input back.
        if (ModalCanvasShown()) {
            // A full-screen ad: closed as soon as its close button is there.
            Click(FindOnModalCanvas("CloseButton"));
        } else if (index == 0) {
            PlayMenu();
        } else if (game::GameScene* level = engine::SceneObject::FindFirst<game::GameScene>()) {
            PlayGameScene(*level);
        }
    }
    // Tested again because the choice above may just have started a click, whose first step then
    // happens in this same frame.
    if (m_clicker.Busy()) m_clicker.Step(m_controls);
    m_controls.Send();
}

void Autoplay::PlayMenu() {
    m_level = nullptr;
    if (m_won >= m_settings.levels) {
        if (engine::Button* exit = FindButton("OnExitButton")) {
            Click(exit);
            // Click may drop the request during the pause between clicks, so the quit is noted
            // only once the clicker has taken it.
            m_quitClicked = m_clicker.Busy();
        }
        return;
    }
    const std::optional<int> number = SceneButtonNumber(m_settings.scene);
    // A scene name without a valid number, or a number with no matching button, falls back to the
    // play button.
    if (engine::Button* scene = number ? FindButton("OnSceneButton", *number) : nullptr) Click(scene);
    else Click(FindButton("OnPlayButton"));
}

void Autoplay::BeginLevel(game::GameScene& level) {
    m_level = &level;
    // With five kills per career level, 15 enemies mean level 3.
    m_levelNumber = level.TotalEnemies / kKillsPerLevel;
    m_remaining = level.RemainingEnemies();
    m_levelOver = false;
    m_deathCounted = false;
    m_player.Begin();
    // The pointer rests mid-screen, as a captured mouse does, so no click of the trigger
    // lands on a button of the HUD.
    m_controls.Point(engine::UiSystem::ScreenSize() * 0.5f, false);
    Progress();
    std::cout << "autoplay: playing " << m_settings.scene << " level " << m_levelNumber << " (" << level.TotalEnemies
              << " soldiers)" << std::endl;
}

void Autoplay::OnLevelWon(const game::GameScene& level) {
    m_levelOver = true;
    ++m_won;
    // Deaths are cleared by a win and not in BeginLevel, so they add up over restarts of the same
    // level.
    m_deaths = 0;
    const double seconds = engine::Time::GameTime() - level.levelStartTime;
    m_levelSeconds += seconds;
    m_wonAt = engine::Time::UnscaledTime();
    Progress();
    std::cout << "autoplay: won " << m_settings.scene << " level " << m_levelNumber << " in " << Seconds(seconds)
              << " s of game time" << std::endl;
}

void Autoplay::PlayGameScene(game::GameScene& level) {
    if (&level != m_level.Get()) BeginLevel(level);
    // Compared before m_remaining is updated, so each drop in the enemy count is seen as progress
    // once.
    if (level.RemainingEnemies() < m_remaining) Progress();
    m_remaining = level.RemainingEnemies();
    switch (game::GameManager::Instance().gameStatus) {
        case game::GAME_STATUS::GAME_PLAY:
            // Back in play, so the next game over counts as a new death.
            m_deathCounted = false;
            m_player.Step(m_controls);
            break;
        case game::GAME_STATUS::SUCCESS:
            // The success status lasts over many frames; the flag lets the win be counted only in
            // the first.
            if (!m_levelOver) OnLevelWon(level);
            // A player reads the results first (and meets the ad the screen asks for).
            if (engine::Time::UnscaledTime() - m_wonAt < kResultsSeconds) break;
            // With 3 levels asked for, the first two wins continue and the third returns to the
            // menu, where PlayMenu then exits.
            Click(FindButton(m_won < m_settings.levels ? "OnContinueButton" : "OnMenuButton"));
            break;
        case game::GAME_STATUS::GAME_OVER:
            // Counts one death per game over, although this case runs every frame until the
            // restart click takes effect.
            if (!m_deathCounted) {
                m_deathCounted = true;
                if (++m_deaths >= kDeathsPerLevel) {
                    m_failure = "autoplay: stuck in " + Where() + ": the player died " + std::to_string(m_deaths) +
                                " times";
                    return;
                }
            }
            Click(FindButton("OnRestartButton"));
            break;
        case game::GAME_STATUS::PAUSE: Click(FindButton("OnResumeButton")); break;
        default: break;
    }
}

}  // namespace app::autoplay
