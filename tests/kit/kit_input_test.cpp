/*
 * Feeds raw key, mouse, gamepad and touch events into the engine and checks the actions, axes and
 * zoom state that the kit derives from them, along with how bindings are changed, stored and
 * loaded. A test queues events through the feed, runs a frame so that they take effect, and then
 * queries the static kit input. Bindings come from defaults, which a JSON file can set, and from
 * the player's own choices kept in the preferences. The fixture resets the static input at both
 * ends so that one test cannot colour the next.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/core/input_feed.h"
#include "kit/input/kit_input.h"
#include "player_rig.h"
#include "temp_directory.h"

namespace {

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Input;
using engine::InputFeed;
using engine::Key;
using engine::TouchPhase;
using engine::Vec2;
using kit::InputAction;
using kit::KitInput;

struct InputStage : test::Stage {
    InputStage() : test::Stage(test::KitStage()) { KitInput::Reset(); }
    // This body runs before the base stage is destroyed, so the engine still exists while its
    // input is cleared.
    ~InputStage() {
        InputFeed::Reset();
        KitInput::Reset();
    }
    void Touch(int id, Vec2 at, TouchPhase phase) {
        InputFeed::TouchEvent(id, at, phase);
        // Each touch event gets a frame of its own, so a press and its release are never seen in
        // the same frame.
        Frames(1);
    }
    Vec2 Centre(const kit::TouchLayout::Circle& circle) const { return circle.center; }
};

TEST(KitInput, TheSameActionArrivesFromKeyControllerAndTouch) {
    struct Case {
        const char* name;
        InputAction action;
        // Called with true to press the control and with false to let it go.
        std::function<void(InputStage&, bool)> feed;
        kit::InputDevice device;
    };
    // The touch lambdas below hold this by reference, so it must outlive the table.
    const auto layout = kit::TouchLayout::ForScreen(engine::Screen::Width(), engine::Screen::Height());
    // Each row is one way to trigger an action. The stick row feeds -0.9 because the device's Y
    // axis is negative when the stick is pushed forward.
    const Case cases[] = {
        {"fire on the mouse", InputAction::Fire,
         [](InputStage&, bool down) { InputFeed::MouseButtonEvent(engine::MouseButton::Left, down); },
         kit::InputDevice::KeyboardMouse},
        {"fire on the right trigger", InputAction::Fire,
         [](InputStage&, bool down) { InputFeed::GamepadAxisEvent(GamepadAxis::RightTrigger, down ? 1.0f : 0.0f); },
         kit::InputDevice::Gamepad},
        {"fire on the right shoulder", InputAction::Fire,
         [](InputStage&, bool down) { InputFeed::GamepadButtonEvent(GamepadButton::RightShoulder, down); },
         kit::InputDevice::Gamepad},
        {"fire on the touch button", InputAction::Fire,
         [&](InputStage&, bool down) {
             // Press and release carry the same finger id, which is what ties the release to the
             // press.
             InputFeed::TouchEvent(1, layout.fire.center, down ? TouchPhase::Began : TouchPhase::Ended);
         },
         kit::InputDevice::Touch},
        {"jump on space", InputAction::Jump, [](InputStage&, bool down) { InputFeed::KeyEvent(Key::Space, down); },
         kit::InputDevice::KeyboardMouse},
        {"jump on south", InputAction::Jump,
         [](InputStage&, bool down) { InputFeed::GamepadButtonEvent(GamepadButton::South, down); },
         kit::InputDevice::Gamepad},
        {"jump on the touch button", InputAction::Jump,
         [&](InputStage&, bool down) {
             InputFeed::TouchEvent(2, layout.jump.center, down ? TouchPhase::Began : TouchPhase::Ended);
         },
         kit::InputDevice::Touch},
        {"reload on R", InputAction::Reload, [](InputStage&, bool down) { InputFeed::KeyEvent(Key::R, down); },
         kit::InputDevice::KeyboardMouse},
        {"move forward on the left stick", InputAction::MoveForward,
         [](InputStage&, bool down) { InputFeed::GamepadAxisEvent(GamepadAxis::LeftY, down ? -0.9f : 0.0f); },
         kit::InputDevice::Gamepad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputStage stage;
        stage.Frames(1);
        // An idle frame first proves that the action is off before the control is touched.
        EXPECT_FALSE(KitInput::GetAction(c.action));
        c.feed(stage, true);
        stage.Frames(1);
        // GetActionDown holds for just the frame of the press, while GetAction lasts as long as
        // the control is held. So both are true on the first frame and only the second is true on
        // the next.
        EXPECT_TRUE(KitInput::GetActionDown(c.action));
        EXPECT_TRUE(KitInput::GetAction(c.action));
        EXPECT_EQ(KitInput::LastDevice(), c.device);
        stage.Frames(1);
        EXPECT_FALSE(KitInput::GetActionDown(c.action));
        EXPECT_TRUE(KitInput::GetAction(c.action));
        c.feed(stage, false);
        stage.Frames(1);
        EXPECT_FALSE(KitInput::GetAction(c.action));
    }
}

TEST(KitInput, ARebindingReplacesTheDefaultsOfItsDevice) {
    InputStage stage;
    // FromName gives an optional that is dereferenced unchecked here, so the control name must be
    // a known one.
    KitInput::Bindings().Rebind(InputAction::Jump, *kit::InputSource::FromName("J"));
    InputFeed::KeyEvent(Key::Space, true);
    stage.Frames(1);
    // Space was Jump's default key; the rebinding replaces it instead of adding J beside it.
    EXPECT_FALSE(KitInput::GetAction(InputAction::Jump));
    InputFeed::KeyEvent(Key::J, true);
    stage.Frames(1);
    EXPECT_TRUE(KitInput::GetAction(InputAction::Jump));
    // Rebinding writes to the preferences at once, under a key made from the action and the slot,
    // with the control encoded as an integer.
    EXPECT_EQ(engine::Preferences::GetInt("KitBindingJumpKeyboard"), kit::InputSource::FromName("J")->Encode());
}

TEST(KitInput, ARebindingToAControlInUseSwapsItAndLeavesNoControlDoingTwoJobs) {
    using kit::BindingSlot;
    // Builds the one-control list that the comparisons below expect; the name must be known, as
    // the optional is not checked.
    const auto named = [](const char* name) { return std::vector<kit::InputSource>{*kit::InputSource::FromName(name)}; };
    struct Case {
        const char* what;
        InputAction action;
        const char* control;
        InputAction other;
        BindingSlot slot;
        std::vector<kit::InputSource> otherAfter;  // empty: left unbound
        bool actionUnboundBefore = false;          // the player had left `action` without a control there
    };
    // Jump taking R hands its old Space to Reload. MoveForward has W as well as Up, so it only
    // loses Up and gets nothing in return. Jump loses South and receives LeftStickUp from
    // MoveForward, but when MoveForward starts with no gamepad control there is nothing to hand
    // over and Jump ends up empty.
    const Case cases[] = {
        {"swapped: takes the rebound action's old control", InputAction::Jump, "R", InputAction::Reload, BindingSlot::Keyboard,
         named("Space")},
        {"keeps its other control", InputAction::Jump, "Up", InputAction::MoveForward, BindingSlot::Keyboard, named("W")},
        {"swapped with a stick direction", InputAction::MoveForward, "South", InputAction::Jump, BindingSlot::Gamepad,
         named("LeftStickUp")},
        {"nothing to give: unbound", InputAction::MoveForward, "South", InputAction::Jump, BindingSlot::Gamepad, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputStage stage;
        kit::InputBindings& bindings = KitInput::Bindings();
        if (c.actionUnboundBefore) {
            // Writes the unbound marker straight into the preferences and reads it back, to reach
            // a state that the rebinding calls in this test do not produce for `action`.
            engine::Preferences::SetInt(kit::InputBindings::PreferenceKey(c.action, c.slot), kit::InputBindings::kUnbound);
            bindings.ReadStored();
        }
        // The return value names the action that the control was taken from.
        EXPECT_EQ(bindings.RebindSwapping(c.action, *kit::InputSource::FromName(c.control)), c.other);
        EXPECT_EQ(bindings.Sources(c.action, c.slot), named(c.control));
        EXPECT_EQ(bindings.Sources(c.other, c.slot), c.otherAfter);
        // Reading back proves that both sides of the swap were stored. In the last row it also
        // shows that an emptied action stays empty instead of falling back to its defaults.
        bindings.ReadStored();  // as the next run reads them
        EXPECT_EQ(bindings.Sources(c.other, c.slot), c.otherAfter);
        EXPECT_EQ(bindings.Sources(c.action, c.slot), named(c.control));
    }
    InputStage stage;
    EXPECT_EQ(KitInput::Bindings().RebindSwapping(InputAction::Jump, *kit::InputSource::FromName("J")), std::nullopt)
        << "a free control takes nothing from anyone";
}

TEST(KitInput, TouchStickMovesAndTheRightHalfLooks) {
    InputStage stage;
    // Uses the live layout if its stick already has a radius, and otherwise works one out from the
    // screen size, so that the touches below land on the stick either way.
    const auto layout = KitInput::GetTouchLayout().stick.radius > 0
                            ? KitInput::GetTouchLayout()
                            : kit::TouchLayout::ForScreen(engine::Screen::Width(), engine::Screen::Height());
    const Vec2 stick = layout.stick.center;
    stage.Touch(1, stick, TouchPhase::Began);
    // Screen Y grows downwards, so up is negative. The push goes to twice the radius, and the axis
    // must still stop at 1.
    stage.Touch(1, stick + Vec2{0, -layout.stick.radius * 2}, TouchPhase::Moved);  // pushed up: forward
    EXPECT_NEAR(KitInput::MoveAxis().y, 1.0f, 1e-4f);
    EXPECT_NEAR(KitInput::MoveAxis().x, 0.0f, 1e-4f);
    EXPECT_TRUE(KitInput::TouchControlsVisible());

    // At 60 percent of the width this point lies in the right half, where a drag turns the view.
    const Vec2 right{engine::Screen::Width() * 0.6f, engine::Screen::Height() * 0.3f};
    // A second finger id keeps this drag apart from the thumb still holding the stick.
    stage.Touch(2, right, TouchPhase::Began);
    stage.Touch(2, right + Vec2{50, 0}, TouchPhase::Moved);
    EXPECT_GT(KitInput::LookAxis().x, 0.0f);
    EXPECT_NEAR(KitInput::MoveAxis().y, 1.0f, 1e-4f);  // both thumbs at once

    stage.Touch(1, stick, TouchPhase::Ended);
    // Only the stick finger has lifted; the other one is still down and must not add any movement.
    EXPECT_EQ(KitInput::MoveAxis(), Vec2(0.0f));
}

TEST(KitInput, TheLeftStickMovesAsFarAsItIsPushedThroughTheMoveActions) {
    struct Case {
        Vec2 stick;  // the device's axes: -Y is pushed forward
        bool diagonal;
    };
    const Case cases[] = {{{0.3f, 0.0f}, false}, {{0.0f, -0.6f}, false}, {{-0.2f, 0.4f}, false}, {{1.0f, -1.0f}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stick.x) + ", " + testing::PrintToString(c.stick.y));
        InputStage stage;
        InputFeed::GamepadAxisEvent(GamepadAxis::LeftX, c.stick.x);
        InputFeed::GamepadAxisEvent(GamepadAxis::LeftY, c.stick.y);
        stage.Frames(1);
        // As far as the stick reads past its dead zone, and no faster on the diagonal.
        Vec2 read{Input::GetGamepadAxis(GamepadAxis::LeftX), -Input::GetGamepadAxis(GamepadAxis::LeftY)};
        // If the dead zone swallowed the push, both sides would be zero and the comparisons below
        // would pass without testing anything.
        ASSERT_GT(glm::length(read), 0.0f);
        // Equal pushes on both axes have a length above 1 at full tilt; scaled to length 1 they
        // leave about 0.707 on each axis.
        if (c.diagonal) read = glm::normalize(read);
        EXPECT_NEAR(KitInput::MoveAxis().x, read.x, 1e-4f);
        EXPECT_NEAR(KitInput::MoveAxis().y, read.y, 1e-4f);
        EXPECT_EQ(KitInput::LastDevice(), kit::InputDevice::Gamepad);
    }
    // Moved to the d-pad, forward no longer follows the stick.
    InputStage stage;
    // DpadUp takes the place of LeftStickUp in the gamepad slot, so the -0.6 fed next moves
    // nothing.
    KitInput::Bindings().Rebind(InputAction::MoveForward, *kit::InputSource::FromName("DpadUp"));
    InputFeed::GamepadAxisEvent(GamepadAxis::LeftY, -0.6f);
    stage.Frames(1);
    EXPECT_EQ(KitInput::MoveAxis(), Vec2(0.0f));
    InputFeed::GamepadButtonEvent(GamepadButton::DpadUp, true);
    stage.Frames(1);
    // A button has no partial travel, so it gives the full 1.
    EXPECT_NEAR(KitInput::MoveAxis().y, 1.0f, 1e-4f);
}

TEST(KitInput, MoveActionsTheBindingFileLeavesWithoutAControllerListMoveWithTheLeftStick) {
    test::Stage stage;
    const test::TempDirectory dir("kit-stick-bindings");
    const auto file = dir.Path() / "bindings.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // LoadDefaults reads it. The three entries differ on purpose: no gamepad list, an empty one,
    // and one with a control of its own.
    std::ofstream(file) << R"({"actions": {"MoveForward": {"keyboard": ["W"]}, "MoveLeft": {"gamepad": []},
                              "MoveRight": {"gamepad": ["DpadRight"]}}})";
    kit::InputBindings bindings;
    bindings.LoadDefaults(file);
    // Joins the names of the default gamepad controls with spaces, so an empty string means that
    // the slot has none.
    const auto gamepad = [&](InputAction action) {
        std::string names;
        for (const kit::InputSource& source : bindings.Defaults(action, kit::BindingSlot::Gamepad))
            names += (names.empty() ? "" : " ") + source.Name();
        return names;
    };
    EXPECT_EQ(gamepad(InputAction::MoveForward), "LeftStickUp");
    EXPECT_EQ(gamepad(InputAction::MoveBackward), "LeftStickDown") << "an action the file does not name";
    EXPECT_EQ(gamepad(InputAction::MoveLeft), "") << "an empty list is kept empty";
    EXPECT_EQ(gamepad(InputAction::MoveRight), "DpadRight");
    // Jump is also absent from the file, but the stick fallback covers move actions alone, so it
    // gets no gamepad control.
    EXPECT_EQ(gamepad(InputAction::Jump), "");
    for (const char* name : {"LeftStickUp", "RightStickLeft"}) {
        const auto source = kit::InputSource::FromName(name);
        ASSERT_TRUE(source) << name;
        EXPECT_TRUE(source->IsGamepad());
        EXPECT_EQ(source->Name(), name);
        // Bindings are stored as integers, so a stick direction has to survive encoding and
        // decoding unchanged.
        EXPECT_EQ(kit::InputSource::Decode(source->Encode()), source) << "stored and read back";
    }
}

TEST(KitInput, DraggingFromFireKeepsFiringAndAims) {
    InputStage stage;
    const Vec2 fire = kit::TouchLayout::ForScreen(engine::Screen::Width(), engine::Screen::Height()).fire.center;
    stage.Touch(1, fire, TouchPhase::Began);
    // The finger began on the button and so keeps firing wherever it goes, while its movement also
    // turns the view. Going 200 left and 40 down gives a negative look on both axes.
    stage.Touch(1, fire + Vec2{-200, 40}, TouchPhase::Moved);  // far off the button
    EXPECT_TRUE(KitInput::GetAction(InputAction::Fire));
    EXPECT_LT(KitInput::LookAxis().x, 0.0f);
    EXPECT_LT(KitInput::LookAxis().y, 0.0f);
}

TEST(KitInput, TouchZoomFlipsOnEachPress) {
    InputStage stage;
    const Vec2 zoom = kit::TouchLayout::ForScreen(engine::Screen::Width(), engine::Screen::Height()).zoom.center;
    // One stage serves all three rounds, so the zoom carries over: the first press turns it on,
    // the second off and the third on again.
    for (bool expected : {true, false, true}) {
        stage.Touch(3, zoom, TouchPhase::Began);
        stage.Touch(3, zoom, TouchPhase::Ended);
        // The extra frames show that the zoom holds after the finger has lifted.
        stage.Frames(2);
        EXPECT_EQ(KitInput::Zoom(), expected);
    }
}

// Guards against the kit's input outliving its engine or being shared by two.
TEST(KitInput, EachEngineKeepsItsOwnInput) {
    const auto toggleZoom = [](InputStage& stage) {
        const Vec2 zoom = kit::TouchLayout::ForScreen(engine::Screen::Width(), engine::Screen::Height()).zoom.center;
        stage.Touch(3, zoom, TouchPhase::Began);
        stage.Touch(3, zoom, TouchPhase::Ended);
    };
    {
        // The scope ends this engine before the next one is made.
        InputStage first;
        toggleZoom(first);
        ASSERT_TRUE(KitInput::Zoom());
    }
    InputStage outer;
    EXPECT_FALSE(KitInput::Zoom()) << "an engine made after another starts clean";
    toggleZoom(outer);
    {
        // A plain stage is used because the fixture resets the kit's input when it is made and
        // destroyed, which would hide any sharing with the outer engine.
        test::Stage inner(test::KitStage());
        inner.Frames(2);
        EXPECT_FALSE(KitInput::Zoom()) << "an engine made inside another starts clean";
    }
    outer.Frames(2);
    EXPECT_TRUE(KitInput::Zoom()) << "the outer engine's input is as it was";
}

TEST(KitInput, BadBindingFileIsReportedWithThePlace) {
    test::Stage stage;
    const test::TempDirectory dir("kit-bad-bindings");
    const auto file = dir.Path() / "bindings.json";
    // Holds two separate mistakes, an unknown control beside a valid one and an unknown action, to
    // show that loading goes on after the first.
    std::ofstream(file) << R"({"actions": {"Fire": {"keyboard": ["MouseLeft", "Nope"]}, "Fly": {}}})";
    kit::InputBindings bindings;
    bindings.LoadDefaults(file);
    // The path ends in 1 because list positions count from zero and "Nope" is the second entry.
    EXPECT_TRUE(stage.Log().Contains("at /actions/Fire/keyboard/1: unknown control \"Nope\""));
    EXPECT_TRUE(stage.Log().Contains("at /actions/Fly: unknown action \"Fly\""));
    // The valid MouseLeft survives its bad neighbour.
    ASSERT_EQ(bindings.Sources(InputAction::Fire, kit::BindingSlot::Keyboard).size(), 1u);
    // The second text is well formed, but 1e999 is too large for a double, and it must be reported
    // in the same way as broken syntax.
    for (const char* broken : {"{ not json", R"({"actions": {"Fire": {"keyboard": [1e999]}}})"}) {
        SCOPED_TRACE(broken);
        // Without clearing, the second round could pass on the message left by the first.
        stage.Log().Clear();
        // Opening the stream empties the file, so none of the earlier text remains.
        std::ofstream(file) << broken;
        bindings.LoadDefaults(file);
        EXPECT_TRUE(stage.Log().Contains("is not valid JSON"));
    }
    bindings.LoadDefaults(file.string() + ".missing");
    EXPECT_TRUE(stage.Log().Contains("cannot be read"));
}

}  // namespace
