// Services of the layers above the engine: made once per engine on first use, hooked
// into its frame's start and end, gone with it, never made again while it closes.

#include <gtest/gtest.h>

#include "engine/probe.h"
#include "stage.h"

namespace {

using engine::CurrentService;
using engine::ServiceSlot;
using test::Journal;

// The counts are static because the service is destroyed with its engine and the tests read them
// afterwards.
class LayerService : public engine::EngineService {
public:
    LayerService() { ++made; }
    ~LayerService() override {
        ++gone;
        // Asks for the service from inside its own destruction. The answer must be null, and the
        // request must not make a second service.
        seenWhileGoing = CurrentService<LayerService>(ServiceSlot::Ads);
    }
    void FrameStart() override { Journal().push_back("service:FrameStart"); }
    void FrameEnd() override { Journal().push_back("service:FrameEnd"); }

    static inline int made = 0;
    static inline int gone = 0;
    static inline LayerService* seenWhileGoing = nullptr;
};

class EngineServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Journal().clear();
        // Static values carry over from one test to the next, so they start from zero here.
        LayerService::made = LayerService::gone = 0;
        LayerService::seenWhileGoing = nullptr;
    }
};

TEST_F(EngineServiceTest, IsMadeOncePerEngineAndRunsAtTheFramesStartAndEnd) {
    EXPECT_EQ(CurrentService<LayerService>(ServiceSlot::Ads), nullptr) << "no engine, no service";
    {
        test::Stage stage;
        auto probe = std::make_unique<test::Probe>();
        probe->label = "probe";
        stage.Create("P").AddComponent(std::move(probe));
        LayerService* service = CurrentService<LayerService>(ServiceSlot::Ads);
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(CurrentService<LayerService>(ServiceSlot::Ads), service);
        // The first frame also runs the probe's start steps. They are cleared from the journal, so
        // the second frame shows only what repeats in every frame.
        stage.Frames(1);
        Journal().clear();
        stage.Frames(1);
        EXPECT_EQ(Journal(), (std::vector<std::string>{"service:FrameStart", "probe:Frame", "probe:AfterFrame",
                                                       "service:FrameEnd"}));
        EXPECT_EQ(LayerService::made, 1);
    }
    // The stage ended with the block above and took the service with it.
    EXPECT_EQ(LayerService::gone, 1);
    // Guards against a service being made again by what its own destruction calls.
    EXPECT_EQ(LayerService::seenWhileGoing, nullptr);
    EXPECT_EQ(LayerService::made, 1);
}

// The engine made last is the current one while it lives. When the inner stage ends, requests go
// to the outer engine again and find the same service as before.
TEST_F(EngineServiceTest, AnEngineInsideAnotherHasItsOwn) {
    test::Stage outer;
    LayerService* outerService = CurrentService<LayerService>(ServiceSlot::Ads);
    {
        test::Stage inner;
        LayerService* innerService = CurrentService<LayerService>(ServiceSlot::Ads);
        ASSERT_NE(innerService, nullptr);
        EXPECT_NE(innerService, outerService);
    }
    // Only the inner service is gone; the outer one must not be touched.
    EXPECT_EQ(LayerService::gone, 1);
    EXPECT_EQ(CurrentService<LayerService>(ServiceSlot::Ads), outerService);
}

}  // namespace
