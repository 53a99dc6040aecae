/*
 * Plays a list of sprites on an Image through a coroutine that is started on activation and
 * stopped on disable. StartAnimation waits frameDuration before each sprite it sets, so the
 * image's existing sprite stays visible for the first interval. The two endless modes first ask
 * PlayableLoop whether the list is long enough.
 */
#include "game/visual/sprite_animation.h"

namespace game {

void SpriteAnimation::OnCreate() {
    ThisImage = GetComponent<engine::Image>();
    if (!ThisImage) engine::Log::Error("SpriteAnimation needs an Image on its object. Error in: " + Owner().name);
}

void SpriteAnimation::OnActivate() {
    // A new routine has fresh counters, so each activation plays from the beginning.
    if (isAutoStart) StartRoutine(StartAnimation(), "StartAnimation");
    // Scheduled on activation whether or not the animation starts by itself.
    if (automaticDestroy) engine::Destroy(*this, destructionDelay);
}

// Ends the running routine so that the next activation does not add a second one writing to the
// same image.
void SpriteAnimation::OnDisable() { StopAllRoutines(); }

void SpriteAnimation::Show(size_t frame) {
    // The caller has to pass an index below sprites.size().
    if (engine::Image* image = ThisImage.Get()) image->sprite = sprites[frame];
}

bool SpriteAnimation::PlayableLoop() {
    // These minimums keep the endless loops from spinning without a wait: with no sprites the loop
    // body never reaches a co_await, and with one sprite neither ping-pong pass has a step.
    const size_t needed = loopType == LoopType::pingPong ? 2 : 1;
    if (sprites.size() >= needed) return true;
    engine::Log::Error("SpriteAnimation: a " + std::string(loopType == LoopType::pingPong ? "ping-pong" : "loop") +
                       " needs at least " + std::to_string(needed) + " sprite(s), it has " +
                       std::to_string(sprites.size()) + ". Error in: " + Owner().name);
    return false;
}

engine::Routine SpriteAnimation::StartAnimation() {
    switch (loopType) {
        case LoopType::none:
            // Three sprites at 0.1 s each appear at 0.1, 0.2 and 0.3 s, and the last one stays. An
            // empty list ends at once without an error.
            for (size_t i = 0; i < sprites.size(); ++i) {
                co_await engine::WaitSeconds(frameDuration);
                Show(i);
            }
            co_return;
        case LoopType::loop:
            if (!PlayableLoop()) co_return;
            for (;;) {
                for (size_t i = 0; i < sprites.size(); ++i) {
                    co_await engine::WaitSeconds(frameDuration);
                    Show(i);
                }
            }
        case LoopType::pingPong:
            if (!PlayableLoop()) co_return;
            for (;;) {
                // Begins at 1 because the downward pass ends on 0, so neither end is set twice in
                // a row: three sprites give 1, 2, 1, 0, 1, 2, 1, 0.
                for (size_t i = 1; i < sprites.size(); ++i) {
                    co_await engine::WaitSeconds(frameDuration);
                    Show(i);
                }
                // The test compares i before decreasing it, so the body sees size - 2 down to 0.
                // Counting down with i >= 0 would never end, as size_t is unsigned.
                for (size_t i = sprites.size() - 1; i-- > 0;) {
                    co_await engine::WaitSeconds(frameDuration);
                    Show(i);
                }
            }
    }
}

// Evaluated for its side effect of registering the names; the value itself is unused.
[[maybe_unused]] static const bool kLoopNames = engine::RegisterEnum<SpriteAnimation::LoopType>({
    {"none", SpriteAnimation::LoopType::none},
    {"loop", SpriteAnimation::LoopType::loop},
    {"pingPong", SpriteAnimation::LoopType::pingPong},
});

ENGINE_REGISTER(SpriteAnimation, engine::Behaviour) {
    r.Field("sprites", &SpriteAnimation::sprites)
        .Field("frameDuration", &SpriteAnimation::frameDuration)
        .Field("loopType", &SpriteAnimation::loopType)
        .Field("isAutoStart", &SpriteAnimation::isAutoStart)
        .Field("automaticDestroy", &SpriteAnimation::automaticDestroy)
        .Field("destructionDelay", &SpriteAnimation::destructionDelay);
    r.Routine("StartAnimation", &SpriteAnimation::StartAnimation);
}

}  // namespace game
