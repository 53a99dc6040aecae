// Cost of one engine frame: many behaviours with empty per-frame steps, and many
// routines that wait one frame at a time.

#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "platform/engine.h"

namespace {

// Measures the engine's own per-frame overhead by filling a scene with components that do next to
// nothing. Idle's empty step leaves the cost of reaching a behaviour; Waiter's endless routine
// leaves the cost of resuming and suspending one. Both benchmarks build a fresh engine, run one
// untimed frame and then time one frame per iteration.
class Idle : public engine::Behaviour {
protected:
    void OnFrame() override {}
};

class Waiter : public engine::Behaviour {
public:
    engine::Routine Loop() {
        for (;;) co_await engine::NextFrame();
    }
};

ENGINE_REGISTER(Idle, engine::Behaviour) {}
ENGINE_REGISTER(Waiter, engine::Behaviour) {}

constexpr double kFrame = 1.0 / 60.0;

void FrameWithIdleBehaviours(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::Engine engine;
    for (int i = 0; i < state.range(0); ++i) engine::SceneObject::Create("Idle").AddComponent<Idle>();
    engine.RunFrame(kFrame);  // start steps
    for (auto _ : state) engine.RunFrame(kFrame);
    // Items are objects times frames: 10,000 behaviours over 100 iterations count as 1,000,000, so
    // the rate reads per behaviour.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameWithIdleBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);

void FrameWithRoutinesWaitingOneFrame(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    engine::Engine engine;
    for (int i = 0; i < state.range(0); ++i) {
        Waiter& waiter = engine::SceneObject::Create("Waiter").AddComponent<Waiter>();
        waiter.StartRoutine(waiter.Loop(), "Loop");
    }
    engine.RunFrame(kFrame);
    for (auto _ : state) engine.RunFrame(kFrame);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameWithRoutinesWaitingOneFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
