/*
 * Feeds made-up device events into the static Input class and checks what its queries answer.
 * Events from keys, mouse, gamepad and touch wait until BeginFrame applies them, so the tests
 * feed, call BeginFrame and then read; a query made between feeding and BeginFrame still sees the
 * frame before. Down and up flags, mouse deltas and scroll belong to a single frame, while held
 * buttons and positions carry over. All of this state is shared by the whole process, so the
 * fixture resets it around each test, and loops over independent cases reset it again for each
 * case.
 */
#include "engine/core/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// Resets on both sides, so a test neither inherits static state from an earlier one nor leaves any
// behind. TearDown also runs when an ASSERT has ended the test early.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

// The answers of a button's three queries in one value, so that one comparison checks them
// together. The flags are independent: a press and release within one frame gives held false with
// both down and up true.
struct ButtonState {
    bool held, down, up;
    bool operator==(const ButtonState&) const = default;
};

// Has to stay in the namespace of ButtonState, because gtest finds it by argument-dependent
// lookup; without it a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& os, const ButtonState& s) {
    return os << "{held " << s.held << ", down " << s.down << ", up " << s.up << "}";
}

// One frame: the events fed before BeginFrame and the state seen after it.
struct Frame {
    // Order counts: {true, false} leaves the button released, {false, true} leaves it held. An
    // empty list lets held carry over and clears down and up.
    std::vector<bool> presses;  // true = down, false = up
    ButtonState expected;
};

struct ButtonCase {
    const char* name;
    std::vector<Frame> frames;
};

// Within a case the frames build on each other. In "up and down again in one frame" the first
// frame presses the button, the second feeds a release and a press and so shows held, down and up
// together, and the third feeds nothing and keeps just held. A second press without a release
// between is a repeat and sets no down flag.
const std::vector<ButtonCase>& ButtonCases() {
    static const std::vector<ButtonCase> cases = {
        {"press, hold, release",
         {{{true}, {true, true, false}},
          {{}, {true, false, false}},
          {{false}, {false, false, true}},
          {{}, {false, false, false}}}},
        {"down and up in one frame",
         {{{true, false}, {false, true, true}}, {{}, {false, false, false}}}},
        {"up and down again in one frame",
         {{{true}, {true, true, false}}, {{false, true}, {true, true, true}}, {{}, {true, false, false}}}},
        {"repeats while held do not go down again",
         {{{true}, {true, true, false}}, {{true, true}, {true, false, false}}}},
        {"release without press is ignored", {{{false}, {false, false, false}}}},
    };
    return cases;
}

// Hides the event and query functions of a device behind one shape, so the same table of cases
// runs against keys, mouse buttons and gamepad buttons.
struct Device {
    const char* name;
    std::function<void(bool)> feed;
    std::function<ButtonState()> read;
};

TEST_F(InputTest, ButtonsFollowTheirEventsFrameByFrame) {
    const Device devices[] = {
        {"key", [](bool d) { Input::KeyEvent(Key::Space, d); },
         [] {
             return ButtonState{Input::GetKey(Key::Space), Input::GetKeyDown(Key::Space),
                                Input::GetKeyUp(Key::Space)};
         }},
        {"mouse", [](bool d) { Input::MouseButtonEvent(MouseButton::Right, d); },
         [] {
             return ButtonState{Input::GetMouseButton(MouseButton::Right),
                                Input::GetMouseButtonDown(MouseButton::Right),
                                Input::GetMouseButtonUp(MouseButton::Right)};
         }},
        {"gamepad", [](bool d) { Input::GamepadButtonEvent(GamepadButton::North, d); },
         [] {
             return ButtonState{Input::GetGamepadButton(GamepadButton::North),
                                Input::GetGamepadButtonDown(GamepadButton::North),
                                Input::GetGamepadButtonUp(GamepadButton::North)};
         }},
    };
    for (const Device& device : devices) {
        for (const ButtonCase& c : ButtonCases()) {
            SCOPED_TRACE(std::string(device.name) + ": " + c.name);
            // Some cases end with the button held. Without a reset the first press of the next
            // case would count as a repeat and would not go down.
            Input::Reset();
            int frameIndex = 0;
            for (const Frame& frame : c.frames) {
                SCOPED_TRACE(frameIndex++);
                // The whole list goes in before the single BeginFrame, which is what puts several
                // events into one frame.
                for (bool press : frame.presses) device.feed(press);
                Input::BeginFrame();
                EXPECT_EQ(device.read(), frame.expected);
            }
        }
    }
}

TEST_F(InputTest, EventsWaitForTheNextFrameAndTouchOnlyTheirButton) {
    Input::KeyEvent(Key::W, true);
    // The press is queued but not applied yet, so neither the key nor AnyKeyDown shows it before
    // BeginFrame.
    EXPECT_FALSE(Input::GetKey(Key::W));
    EXPECT_FALSE(Input::AnyKeyDown());
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKey(Key::W));
    EXPECT_FALSE(Input::GetKey(Key::S));
    // Count marks the end of the keys, as the loop over key names further down uses it, and reads
    // as not pressed.
    EXPECT_FALSE(Input::GetKey(Key::Count));
    EXPECT_TRUE(Input::AnyKeyDown());
    Input::BeginFrame();
    EXPECT_FALSE(Input::AnyKeyDown()) << "held is not down";
}

TEST_F(InputTest, AnyKeyDownCoversEveryButtonDevice) {
    const std::function<void()> presses[] = {
        [] { Input::KeyEvent(Key::F5, true); },
        [] { Input::MouseButtonEvent(MouseButton::Left, true); },
        [] { Input::GamepadButtonEvent(GamepadButton::Start, true); },
    };
    for (const auto& press : presses) {
        // Clears the press of the device before, so that a true answer can come from this device
        // alone.
        Input::Reset();
        press();
        Input::BeginFrame();
        EXPECT_TRUE(Input::AnyKeyDown());
    }
}

TEST_F(InputTest, MovementAxesCombineKeysAndStick) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        Vec2 stick;  // left stick as the device reports it, y down
        // Up is positive here while the stick reports y down, so the vertical value has the
        // opposite sign: a stick at {0, -1} gives 1.
        float horizontal, vertical;
    };
    // Two keys for one direction count once, so S with Down is -1 and not -2. Keys and stick are
    // then added and limited to -1..1: A against a full right stick gives -1 + 1 = 0, and D with
    // the stick half right would pass 1 and is cut to 1. The last stick has a length of about
    // 0.141 and falls inside the 0.15 dead zone, although both axes moved.
    const Case cases[] = {
        {"nothing", {}, {0, 0}, 0, 0},
        {"D", {Key::D}, {0, 0}, 1, 0},
        {"A", {Key::A}, {0, 0}, -1, 0},
        {"A and D cancel", {Key::A, Key::D}, {0, 0}, 0, 0},
        {"arrows", {Key::Left, Key::Up}, {0, 0}, -1, 1},
        {"W", {Key::W}, {0, 0}, 0, 1},
        {"S and Down count once", {Key::S, Key::Down}, {0, 0}, 0, -1},
        {"stick right", {}, {1, 0}, 1, 0},
        {"stick pushed up", {}, {0, -1}, 0, 1},
        {"stick pushed down", {}, {0, 1}, 0, -1},
        {"key plus stick clamps", {Key::D, Key::W}, {0.5f, -0.5f}, 1, 1},
        {"key against stick", {Key::A}, {1, 0}, 0, 0},
        {"stick inside dead zone", {}, {0.1f, 0.1f}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::Reset();
        for (Key k : c.keys) Input::KeyEvent(k, true);
        Input::GamepadAxisEvent(GamepadAxis::LeftX, c.stick.x);
        Input::GamepadAxisEvent(GamepadAxis::LeftY, c.stick.y);
        Input::BeginFrame();
        EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), c.horizontal);
        EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), c.vertical);
    }
}

TEST_F(InputTest, MouseMotionFeedsDeltaAndAxes) {
    Input::MouseMoveEvent({100, 100});
    Input::BeginFrame();
    EXPECT_EQ(Input::MousePosition(), Vec2(100, 100));
    EXPECT_EQ(Input::MouseDelta(), Vec2(0, 0)) << "the first position is a start, not a jump";

    // Right and up on screen (y shrinks): both axes positive.
    Input::MouseMoveEvent({104, 97});
    // Two moves in one frame: the last position stands and the delta spans both, (110, 90) - (100,
    // 100) = (10, -10). The axes are a tenth of the delta with y turned, so both read 1. The two
    // scroll events add up to 1.5 in the same way.
    Input::MouseMoveEvent({110, 90});
    Input::ScrollEvent(1.0f);
    Input::ScrollEvent(0.5f);
    Input::BeginFrame();
    EXPECT_EQ(Input::MousePosition(), Vec2(110, 90));
    EXPECT_EQ(Input::MouseDelta(), Vec2(10, -10));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 1.0f);
    EXPECT_FLOAT_EQ(Input::MouseScroll(), 1.5f);

    // Relative motion moves nothing on screen.
    Input::MouseMotionEvent({-3, 20});
    // The relative motions add up to (-5, 20), which gives -5 / 10 = -0.5 and -20 / 10 = -2 on the
    // axes. The scroll of the frame before is gone because this frame had none.
    Input::MouseMotionEvent({-2, 0});
    Input::BeginFrame();
    EXPECT_EQ(Input::MousePosition(), Vec2(110, 90));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), -0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -2.0f);
    EXPECT_FLOAT_EQ(Input::MouseScroll(), 0.0f);

    // A frame without events has to clear the delta, or the mouse would seem to go on moving.
    Input::BeginFrame();
    EXPECT_EQ(Input::MouseDelta(), Vec2(0, 0));
}

TEST_F(InputTest, UnknownAxisReadsZeroAndIsReportedOncePerName) {
    LogCapture cap;
    for (int frame = 0; frame < 3; ++frame) {
        Input::BeginFrame();
        EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
        EXPECT_EQ(Input::GetAxis("Fire1"), 0.0f);
        Input::GetAxis("Horizontal");
    }
    EXPECT_EQ(cap.Count("Unknown input axis: Jump"), 1);
    EXPECT_EQ(cap.Count("Unknown input axis: Fire1"), 1);
    // Three frames with two unknown names make six reads but two lines. The total also shows that
    // reading the known axis "Horizontal" logs nothing.
    EXPECT_EQ(cap.Lines().size(), 2u);
}

TEST_F(InputTest, SticksHaveARadialDeadZoneAndTriggersDoNot) {
    struct Case {
        Vec2 stick;
        Vec2 expected;
    };
    // Outside the zone the stick's length is rescaled from 0.15..1 to 0..1 and its direction is
    // kept: 0.575 gives (0.575 - 0.15) / 0.85 = 0.5. The limit itself, 0.15, still reads 0. {0.1,
    // -0.1} has length 0.141 and is dropped as a whole, while 0.1 beside 0.995 survives. Lengths
    // above 1 are cut to 1.
    const Case cases[] = {
        {{0.1f, 0.0f}, {0.0f, 0.0f}},
        {{0.15f, 0.0f}, {0.0f, 0.0f}},
        {{0.1f, -0.1f}, {0.0f, 0.0f}},
        {{0.575f, 0.0f}, {0.5f, 0.0f}},
        {{0.0f, -0.575f}, {0.0f, -0.5f}},
        {{1.0f, 0.0f}, {1.0f, 0.0f}},
        {{-1.0f, 0.0f}, {-1.0f, 0.0f}},
        {{0.6f, 0.8f}, {0.6f, 0.8f}},
        // Small on one axis but well outside the zone as a whole: keeps its share.
        {{0.1f, 0.995f}, {0.1f, 0.995f}},
        {{3.0f, 0.0f}, {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stick.x << ", " << c.stick.y);
        Input::Reset();
        Input::GamepadAxisEvent(GamepadAxis::RightX, c.stick.x);
        Input::GamepadAxisEvent(GamepadAxis::RightY, c.stick.y);
        Input::GamepadAxisEvent(GamepadAxis::LeftTrigger, 0.1f);
        Input::BeginFrame();
        EXPECT_NEAR(Input::GetGamepadAxis(GamepadAxis::RightX), c.expected.x, 1e-3f);
        EXPECT_NEAR(Input::GetGamepadAxis(GamepadAxis::RightY), c.expected.y, 1e-3f);
        // The left stick was fed nothing, so motion of the right one must not show there. The
        // trigger's 0.1 would vanish in a stick's dead zone but comes through unchanged.
        EXPECT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftX), 0.0f);
        EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftTrigger), 0.1f);
    }
}

TEST_F(InputTest, TouchLifecycle) {
    struct Step {
        std::vector<std::pair<Vec2, TouchPhase>> events;  // finger 7
        int count;
        TouchPhase phase;
        Vec2 position, delta;
    };
    // Each step builds on the one before. In the fourth the finger goes from (15, 12) through (16,
    // 12) to (20, 20) in one frame, so the delta is (5, 8), taken from the position at the last
    // frame. A frame without events turns the touch Stationary. An ended touch stays listed for
    // the frame of its end and is gone in the next, where index 0 gives a blank touch with finger
    // -1 and phase Canceled.
    const Step steps[] = {
        {{{{10, 10}, TouchPhase::Began}}, 1, TouchPhase::Began, {10, 10}, {0, 0}},
        {{{{15, 12}, TouchPhase::Moved}}, 1, TouchPhase::Moved, {15, 12}, {5, 2}},
        {{}, 1, TouchPhase::Stationary, {15, 12}, {0, 0}},
        {{{{16, 12}, TouchPhase::Moved}, {{20, 20}, TouchPhase::Moved}},
         1, TouchPhase::Moved, {20, 20}, {5, 8}},
        {{{{21, 20}, TouchPhase::Ended}}, 1, TouchPhase::Ended, {21, 20}, {1, 0}},
        {{}, 0, TouchPhase::Canceled, {0, 0}, {0, 0}},
    };
    int index = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(index++);
        for (const auto& [pos, phase] : s.events) Input::TouchEvent(7, pos, phase);
        Input::BeginFrame();
        // Ends the test on a wrong count, since the later steps would then fail for the same
        // reason.
        ASSERT_EQ(Input::TouchCount(), s.count);
        Touch t = Input::GetTouch(0);
        EXPECT_EQ(t.fingerId, s.count ? 7 : -1);
        EXPECT_EQ(t.phase, s.phase);
        EXPECT_EQ(t.position, s.position);
        EXPECT_EQ(t.deltaPosition, s.delta);
    }
}

TEST_F(InputTest, TapWithinOneFrameStillReportsItsBeginning) {
    Input::TouchEvent(1, {5, 5}, TouchPhase::Began);
    // The end arrives in the same frame as the beginning and is held back by one frame. The touch
    // therefore lives for two frames, Began and then Canceled, and is removed in the third.
    Input::TouchEvent(1, {5, 5}, TouchPhase::Canceled);
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    Input::BeginFrame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, SeveralFingersKeepTheirOrderAndOutOfRangeIsSafe) {
    Input::TouchEvent(4, {1, 1}, TouchPhase::Began);
    Input::TouchEvent(2, {2, 2}, TouchPhase::Began);
    Input::BeginFrame();
    // Finger 4 ends in the frame in which finger 9 begins. The ended touch keeps index 0 for that
    // frame and the new one is appended, which makes three. One frame later finger 4 is gone and
    // the others move down, 2 to index 0 and 9 to index 1.
    Input::TouchEvent(4, {1, 1}, TouchPhase::Ended);
    Input::TouchEvent(9, {3, 3}, TouchPhase::Began);
    Input::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(2).fingerId, 9);
    Input::BeginFrame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 9);
    // With two touches listed these indexes lie before the range, just past its end and far past
    // it.
    for (int bad : {-1, 2, 1000}) {
        Touch t = Input::GetTouch(bad);
        EXPECT_EQ(t.phase, TouchPhase::Canceled);
        EXPECT_EQ(t.fingerId, -1);
    }
}

TEST_F(InputTest, ResetForgetsStateAndQueuedEvents) {
    Input::KeyEvent(Key::E, true);
    Input::TouchEvent(1, {0, 0}, TouchPhase::Began);
    Input::BeginFrame();
    // Q is still queued when Reset runs, while E and the touch have been applied, so both kinds of
    // state are covered.
    Input::KeyEvent(Key::Q, true);
    Input::Reset();
    // Needed to reveal a queued event that survived the reset, as it would stay invisible until a
    // frame applied it.
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKey(Key::E));
    EXPECT_FALSE(Input::GetKey(Key::Q));
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, KeysByName) {
    struct Case {
        const char* name;
        std::optional<Key> key;
    };
    // Names match as a whole and without regard to case, so "z" and "escape" are found but
    // "Spacebar" and "A " are not. A bare digit stands for its Num key. The end marker Count is
    // not accepted as a name.
    const Case cases[] = {
        {"A", Key::A},         {"z", Key::Z},           {"F1", Key::F1},
        {"F12", Key::F12},     {"Space", Key::Space},   {"escape", Key::Escape},
        {"Num0", Key::Num0},   {"7", Key::Num7},        {"LeftShift", Key::LeftShift},
        {"", std::nullopt},    {"F13", std::nullopt},   {"Count", std::nullopt},
        {"Spacebar", std::nullopt}, {"A ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Input::KeyFromName(c.name), c.key);
    }
    // The round trip through the name must return the same key for each value below Count, which
    // also means that no two keys may share a name.
    for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
        auto key = static_cast<Key>(i);
        EXPECT_EQ(Input::KeyFromName(Input::KeyName(key)), key) << i;
    }
}

TEST_F(InputTest, HeldInputReadsAsNoneExceptInsideRawAccessAndIsRightAgainWhenReleased) {
    Input::SetHeld(true);
    Input::KeyEvent(Key::W, true);
    Input::MouseButtonEvent(MouseButton::Left, true);
    Input::MouseMotionEvent({5.0f, 0.0f});
    Input::TouchEvent(1, {10.0f, 10.0f}, TouchPhase::Began);
    // Events are still applied while input is held; the hold changes just what the queries answer.
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKey(Key::W));
    EXPECT_FALSE(Input::GetKeyDown(Key::W));
    EXPECT_FALSE(Input::AnyKeyDown());
    EXPECT_FALSE(Input::GetMouseButton(MouseButton::Left));
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::TouchCount(), 0);
    {
        // Lifts the hold for as long as it lives, so the braces decide where the queries go back
        // to reading as none.
        Input::RawAccess raw;
        EXPECT_TRUE(Input::GetKeyDown(Key::W));
        EXPECT_EQ(Input::TouchCount(), 1);
    }
    EXPECT_FALSE(Input::GetKey(Key::W)) << "held again once the raw scope ends";
    Input::SetHeld(false);
    // W reads as pressed without another event or BeginFrame, because its press was applied during
    // the hold.
    EXPECT_TRUE(Input::GetKey(Key::W)) << "events applied meanwhile";
    EXPECT_EQ(Input::GetAxis("Vertical"), 1.0f);
    Input::SetHeld(true);
    Input::Reset();
    EXPECT_FALSE(Input::IsHeld()) << "a reset ends the hold";
}

}  // namespace
}  // namespace engine
