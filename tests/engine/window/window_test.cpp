// The window side: scancodes to keys, SDL events to engine input and requests, the
// frame-rate cap, and a clear refusal where there is no display.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/core/input_feed.h"
#include "engine/window/device_events.h"
#include "engine/window/frame_limiter.h"
#include "engine/window/key_map.h"
#include "engine/window/window.h"

using engine::DeviceEvents;
using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Input;
using engine::InputFeed;
using engine::Key;
using engine::TouchPhase;
using engine::Vec2;

namespace {

// Checks how SDL events become engine input and window state, how frames are spaced in time, and
// how opening a window fails without a display. Small builders make zeroed SDL events with a few
// fields set; Feed passes them to DeviceEvents and then begins an input frame, after which the
// tests query Input. The input and quit state is reached through static calls and outlives a test,
// so the fixture clears it on both sides. The limiter runs on a simulated clock, and the window
// test changes the process environment only for the length of each case.
TEST(KeyMap, ScancodesMapByPlaceOnTheKeyboard) {
    struct Case {
        SDL_Scancode scancode;
        std::optional<Key> key;
    };
    // Keypad Enter folds into Key::Return. F13 and right Alt give no key at all, although F12 and
    // left Alt do.
    const Case cases[] = {
        {SDL_SCANCODE_A, Key::A},           {SDL_SCANCODE_W, Key::W},
        {SDL_SCANCODE_Z, Key::Z},           {SDL_SCANCODE_1, Key::Num1},
        {SDL_SCANCODE_9, Key::Num9},        {SDL_SCANCODE_0, Key::Num0},
        {SDL_SCANCODE_F1, Key::F1},         {SDL_SCANCODE_F12, Key::F12},
        {SDL_SCANCODE_SPACE, Key::Space},   {SDL_SCANCODE_KP_ENTER, Key::Return},
        {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_LSHIFT, Key::LeftShift},
        {SDL_SCANCODE_RCTRL, Key::RightControl}, {SDL_SCANCODE_LALT, Key::LeftAlt},
        {SDL_SCANCODE_LEFT, Key::Left},     {SDL_SCANCODE_F13, std::nullopt},
        {SDL_SCANCODE_RALT, std::nullopt},  {SDL_SCANCODE_UNKNOWN, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::KeyFromScancode(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
}

SDL_Event KeyboardEvent(SDL_Scancode scancode, bool down, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.keysym.scancode = scancode;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

SDL_Event WindowEvent(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<Uint8>(id);
    return event;
}

// Takes x and y as SDL reports touches, as fractions of the window from 0 to 1 and not as pixels.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

// The default pad id 7 is the one the unplugging test later removes; change both together.
SDL_Event PadButton(SDL_GameControllerButton button, bool down, SDL_JoystickID pad = 7) {
    SDL_Event event{};
    event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    event.cbutton.type = event.type;
    event.cbutton.which = pad;
    event.cbutton.button = static_cast<Uint8>(button);
    return event;
}

// Leaves the pad id at 0, unlike PadButton.
SDL_Event PadAxis(SDL_GameControllerAxis axis, int16_t value) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERAXISMOTION;
    event.caxis.axis = static_cast<Uint8>(axis);
    event.caxis.value = value;
    return event;
}

class DeviceEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InputFeed::Reset();
        engine::Application::ClearQuit();
        // The expected touch positions are worked out from this 800 by 600 view. The third value
        // says whether the mouse is captured; the scale that may follow is left at its default.
        events.SetView({800, 600, false});
    }
    void TearDown() override {
        InputFeed::Reset();
        engine::Application::ClearQuit();
    }
    // One call stands for one frame: everything in the list lands in the same frame, and a second
    // call moves on to the next.
    void Feed(std::initializer_list<SDL_Event> list) {
        for (const SDL_Event& event : list) events.Handle(event);
        // Must follow the Handle calls, so that the presses and releases just fed show up as this
        // frame's edges.
        InputFeed::BeginFrame();
    }
    // GoogleTest builds a new fixture object for each test, so focus, finger ids and
    // pauseOnFocusLoss start afresh.
    DeviceEvents events{nullptr};
};

TEST_F(DeviceEventsTest, KeysAndButtonsReachInputAndRepeatsAreIgnored) {
    // F13 has no engine key, so it has to pass through without disturbing the press of W beside
    // it.
    Feed({KeyboardEvent(SDL_SCANCODE_W, true), KeyboardEvent(SDL_SCANCODE_F13, true)});
    EXPECT_TRUE(Input::GetKeyDown(Key::W));
    // A repeat keeps the key held but must not count as a second press.
    Feed({KeyboardEvent(SDL_SCANCODE_W, true, true)});
    EXPECT_TRUE(Input::GetKey(Key::W));
    EXPECT_FALSE(Input::GetKeyDown(Key::W));
    Feed({KeyboardEvent(SDL_SCANCODE_W, false)});
    EXPECT_TRUE(Input::GetKeyUp(Key::W));

    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_RIGHT;
    click.button.x = 30;
    click.button.y = 40;
    // No motion event is sent, so the position has to come from the click itself.
    Feed({click});
    EXPECT_TRUE(Input::GetMouseButtonDown(engine::MouseButton::Right));
    EXPECT_EQ(Input::MousePosition(), Vec2(30, 40));
}

TEST_F(DeviceEventsTest, PointerMovesAbsolutelyOrRelativelyByMouseMode) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 100;
    motion.motion.y = 50;
    motion.motion.xrel = 5;
    motion.motion.yrel = -3;
    Feed({motion});
    EXPECT_EQ(Input::MousePosition(), Vec2(100, 50));

    // Captured (mouse look): motion only, the position stays.
    events.SetView({800, 600, true});
    // With the mouse captured, the delta comes from xrel and yrel, here (5, -3).
    Feed({motion});
    EXPECT_EQ(Input::MouseDelta(), Vec2(5, -3));
    EXPECT_EQ(Input::MousePosition(), Vec2(100, 50));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    wheel.wheel.preciseY = 1.5f;
    // A flipped wheel reverses the sign, and the precise value wins over the whole-step y: 1.5
    // becomes -1.5, not -1.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    Feed({wheel});
    EXPECT_FLOAT_EQ(Input::MouseScroll(), -1.5f);

    // On a HiDPI screen the pointer is reported in drawable pixels, like the UI.
    events.SetView({1600, 1200, false, 2.0f});
    // The view's scale of 2 turns the event's (100, 50) into (200, 100).
    Feed({motion});
    EXPECT_EQ(Input::MousePosition(), Vec2(200, 100));
}

TEST_F(DeviceEventsTest, TouchesArriveInWindowPixelsWithSmallStableIds) {
    // The SDL ids 9001 and 42 become 0 and 1 in order of arrival. Positions scale by the view: 0.5
    // * 800 = 400 and 0.25 * 600 = 150.
    Feed({FingerEvent(SDL_FINGERDOWN, 9001, 0.5f, 0.25f), FingerEvent(SDL_FINGERDOWN, 42, 0.0f, 1.0f)});
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(400, 150));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).position, Vec2(0, 600));

    // Lifting finger 42 gives up id 1, while finger 9001 keeps id 0 and moves to 0.75 * 800 = 600.
    Feed({FingerEvent(SDL_FINGERMOTION, 9001, 0.75f, 0.25f), FingerEvent(SDL_FINGERUP, 42, 0.0f, 1.0f)});
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(600, 150));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // A new finger takes the lowest id let go.
    Feed({FingerEvent(SDL_FINGERDOWN, 77, 0.1f, 0.1f)});
    // Guards against the loop passing because no touch had just begun.
    bool found = false;
    // Looks for the new touch by its phase, since finger 9001 is still down and the order of
    // touches is not relied on.
    for (int i = 0; i < Input::TouchCount(); ++i)
        if (Input::GetTouch(i).phase == TouchPhase::Began) {
            EXPECT_EQ(Input::GetTouch(i).fingerId, 1);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(DeviceEventsTest, GamepadAxesAreNormalisedAndButtonsMapped) {
    struct Case {
        SDL_GameControllerAxis axis;
        int16_t value;
        float expected;
    };
    // Sticks span -1 to 1 and reach both ends exactly, though the raw range is lopsided. Triggers
    // span 0 to 1, so a negative reading becomes 0.
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, 1.0f},       {SDL_CONTROLLER_AXIS_LEFTX, -32768, -1.0f},
        {SDL_CONTROLLER_AXIS_RIGHTY, 0, 0.0f},          {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 1.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -200, 0.0f}, {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384, 0.5f},
    };
    // The tolerance is needed for the half-pressed trigger: 16384 / 32767 is about 0.500015.
    for (const Case& c : cases) EXPECT_NEAR(DeviceEvents::NormalizeAxis(c.axis, c.value), c.expected, 1e-4f);

    Feed({PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), PadButton(SDL_CONTROLLER_BUTTON_A, true),
          PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true)});
    EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::RightTrigger), 1.0f);
    EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::South));
    EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::DpadLeft));

    // Unplugged: what it held is let go and its axes rest.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 7;
    Feed({removed});
    // No button-up event was fed; the removal alone has to produce the release edge.
    EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::South));
    EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::DpadLeft));
    EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::RightTrigger), 0.0f);
}

TEST_F(DeviceEventsTest, CloseRequestsQuitAndLosingFocusReleasesEverythingAndPauses) {
    struct Case {
        const char* what;
        SDL_Event event;
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    for (const Case& c : {Case{"quit", quit}, Case{"window close", WindowEvent(SDL_WINDOWEVENT_CLOSE)}}) {
        SCOPED_TRACE(c.what);
        // Without this the second case would pass on the quit flag left by the first.
        engine::Application::ClearQuit();
        Feed({c.event});
        EXPECT_TRUE(engine::Application::QuitRequested());
    }

    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    // Holds one input of each kind, a key, a mouse button, a pad button and a finger, so that the
    // single focus event below has to let go of all four.
    Feed({KeyboardEvent(SDL_SCANCODE_LSHIFT, true), click, PadButton(SDL_CONTROLLER_BUTTON_B, true),
          FingerEvent(SDL_FINGERDOWN, 5, 0.5f, 0.5f)});
    EXPECT_TRUE(events.ShouldRunFrames());
    Feed({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_FALSE(events.Focused());
    EXPECT_FALSE(events.ShouldRunFrames());
    EXPECT_TRUE(Input::GetKeyUp(Key::LeftShift));
    EXPECT_TRUE(Input::GetMouseButtonUp(engine::MouseButton::Left));
    EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::East));
    // Stops here when there is no touch, because the next checks read touch 0.
    ASSERT_GE(Input::TouchCount(), 1);
    // The touch ends as Canceled, so it can be told from a finger really lifted, and it keeps its
    // last place: half of 800 by 600.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(400, 300));

    // The flag is consulted on each call, so changing it takes effect at once even though the
    // window is still unfocused.
    events.pauseOnFocusLoss = false;
    EXPECT_TRUE(events.ShouldRunFrames());
    // Turned back on so that it is the regained focus, not the flag, that lets frames run.
    events.pauseOnFocusLoss = true;
    Feed({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    EXPECT_TRUE(events.ShouldRunFrames());
}

TEST(FrameLimiter, WaitsOutEachSlotAndRestartsAfterAStallAndTellsTheWaitAhead) {
    struct Case {
        const char* what;
        // Frames per second: 100 gives slots of 0.01 s, and 0 turns the limiter off.
        double cap;
        std::vector<double> frameWork;  // seconds each frame takes before Wait
        std::vector<double> sleeps;     // what Wait sleeps after each
    };
    // At cap 100 the first Wait only starts the grid. In the slow case it starts at 0.002, so
    // slots end at 0.012 and 0.022; the second frame ends late at 0.017 and does not sleep, and
    // the third ends at 0.019 and sleeps 0.003. After the 0.5 s stall the grid restarts at 0.502,
    // so the next frame, done at 0.504, sleeps until 0.512.
    const Case cases[] = {
        {"no cap", 0, {0.001, 0.001}, {}},
        {"quick frames wait for the slot", 100, {0.002, 0.002, 0.002}, {0.0, 0.008, 0.008}},
        {"a slow frame borrows from the next slot", 100, {0.002, 0.015, 0.002}, {0.0, 0.0, 0.003}},
        {"a stall restarts the grid", 100, {0.002, 0.5, 0.002}, {0.0, 0.0, 0.008}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double now = 0.0;
        std::vector<double> slept;
        // Clock and sleep are both simulated: sleeping just moves now forward, so the results do
        // not depend on the machine's timing.
        engine::FrameLimiter limiter(
            c.cap, [&now] { return now; },
            [&](double seconds) {
                slept.push_back(seconds);
                now += seconds;
            });
        std::vector<double> sleeps, foretold;
        for (double work : c.frameWork) {
            now += work;
            const size_t before = slept.size();
            // Has to be asked before Wait, which moves both the clock and the slot.
            foretold.push_back(limiter.TimeLeft());
            limiter.Wait();
            // A frame that did not sleep is recorded as 0, keeping one entry per frame to compare
            // with the forecast.
            sleeps.push_back(slept.size() > before ? slept.back() : 0.0);
        }
        for (size_t i = 0; i < sleeps.size(); ++i) EXPECT_NEAR(foretold[i], sleeps[i], 1e-9) << "told before frame " << i;
        // Without a cap the sleep callback must not be called even with 0, and there are no
        // expected sleeps to compare.
        if (c.cap == 0) {
            EXPECT_TRUE(slept.empty());
            continue;
        }
        ASSERT_EQ(sleeps.size(), c.sleeps.size());
        for (size_t i = 0; i < sleeps.size(); ++i) EXPECT_NEAR(sleeps[i], c.sleeps[i], 1e-9) << "frame " << i;
    }
}

/// Sets environment variables for one scope and puts the old values back.
class ScopedEnvironment {
public:
    // A null value unsets the variable. The old value is copied into a string first, because the
    // pointer from getenv may not survive the change.
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnvironment() {
        // Goes backwards so that, when a name was set twice, the value from before the first Set
        // is restored last.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }

private:
    // An empty optional means the variable did not exist, which differs from one set to an empty
    // string.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST(WindowOpen, WithoutADisplayTheReasonIsClear) {
    // The driver and display variables are read when SDL starts its video, so changing them
    // afterwards would prove nothing.
    if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "SDL video is already running in this process";
    struct Case {
        const char* what;
        const char* driver;
        const char* expected;
    };
    const Case cases[] = {
        {"nothing names a display", nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"an unknown driver", "nosuchdriver", "SDL cannot start its video"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives inside the loop, so each case's variables are restored before the next case
        // starts.
        ScopedEnvironment environment;
        environment.Set("DISPLAY", nullptr);
        environment.Set("WAYLAND_DISPLAY", nullptr);
        environment.Set("SDL_VIDEODRIVER", c.driver);
        engine::WindowFailure failure;
        auto window = engine::Window::Open({}, &failure);
        EXPECT_EQ(window, nullptr);
        // Both cases share one kind; only the reason text tells them apart.
        EXPECT_EQ(failure.kind, engine::WindowFailure::Kind::NoDisplay);
        EXPECT_NE(failure.reason.find(c.expected), std::string::npos) << failure.reason;
        EXPECT_EQ(engine::Window::Main(), nullptr);
    }
}

}  // namespace
