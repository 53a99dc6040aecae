// The tween components on scene objects: a vector tween on a 3-D object or a widget,
// a colour fade, and the constant spin or drift.

#include <gtest/gtest.h>

#include "game/visual/basic_transformation.h"
#include "game/visual/basic_tween.h"
#include "game/visual/basic_tween_ui.h"
#include "game/visual/color_tween_ui.h"
#include "stage.h"

namespace game {
namespace {

// Counts the completion messages it receives.
class Landing : public engine::Behaviour {
public:
    int landed = 0;
    void Landed() { ++landed; }
};
// Registers the method under the text "Landed", the same text the tween gets as
// callBackMessageName; a change to one must be made to the other.
ENGINE_REGISTER(Landing, engine::Behaviour) { r.Operation("Landed", &Landing::Landed); }

void ExpectNear(const engine::Vec3& actual, const engine::Vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TweenComponentsTest : public ::testing::Test {
protected:
    test::Stage stage;
};

TEST_F(TweenComponentsTest, AnObjectFallsFromTwoToTheGroundInHalfASecondThenTellsItsTarget) {
    // The receiver exists in both passes and only the link to it is left out in the second, so a
    // count of 0 shows that the message goes to the named target and not to whoever could take it.
    for (const bool withTarget : {true, false}) {
        SCOPED_TRACE(withTarget ? "with a target" : "without a target");
        Landing& receiver = stage.Create("Receiver").AddComponent<Landing>();
        engine::SceneObject& box = stage.Create("Box");
        auto& tweened = box.AddComponent<BasicTween>();
        // Just the start is set. The end at the ground and the half-second length come from the
        // component's defaults, so changing those defaults breaks this test.
        tweened.fromValue = {0.0f, 2.0f, 0.0f};
        tweened.callBackMessageName = "Landed";
        if (withTarget) tweened.callBackTargetObject = receiver.Owner();

        stage.Frames(1);  // start step: the tween begins
        stage.RunFor(0.25);
        // The fall covers 2 units in 0.5 s, about 0.067 a frame, so the tolerance of 0.05 is
        // tighter than a single frame of movement.
        EXPECT_NEAR(box.GetTransform().Position().y, 1.0f, 0.05f);  // linear: half way
        EXPECT_EQ(receiver.landed, 0);
        stage.RunFor(0.3);
        ExpectNear(box.GetTransform().Position(), {0.0f, 0.0f, 0.0f});
        EXPECT_EQ(receiver.landed, withTarget ? 1 : 0);
        // Long enough for two more passes, so a tween that repeated would send its message again.
        stage.RunFor(1.0);
        EXPECT_EQ(receiver.landed, withTarget ? 1 : 0) << "one pass, one message";
        engine::Destroy(box);
        engine::Destroy(receiver.Owner());
        stage.Frames(1);
    }
}

TEST_F(TweenComponentsTest, APingPongThatDestroysItselfSwingsForFiveSecondsAndStopsWhereItIs) {
    engine::SceneObject& swing = stage.Create("Swing");
    auto& tweened = swing.AddComponent<BasicTween>();
    tweened.tweenType = BasicTween::TWEEN_TYPE::ROTATE;
    tweened.toValue = {0.0f, 90.0f, 0.0f};
    tweened.loopType = tween::LoopType::pingPong;
    tweened.destroyAutomatically = true;
    stage.Frames(1);
    int turns = 0;
    float last = 0.0f, lastStep = 0.0f;
    // Stops just short of the five seconds after which the tween is destroyed, so the swings are
    // counted while it is still running.
    while (engine::Time::GameTime() < 4.9) {
        stage.Frames(1);
        const float yaw = swing.GetTransform().EulerAngles().y;
        // The signed difference keeps a yaw passing between 0 and 360 from looking like a huge
        // jump and a false turn.
        const float step = engine::DeltaAngle(last, yaw);
        // A turn is a step with the opposite sign to the last one, which makes the product
        // negative. On the first frame lastStep is 0, so nothing is counted.
        if (step * lastStep < 0.0f) ++turns;
        // Frames without movement are skipped. Storing their 0 would forget the direction, and a
        // turn just after a still frame would go uncounted.
        if (step != 0.0f) lastStep = step;
        last = yaw;
    }
    // Half-second passes turn at 0.5, 1.0 and so on up to 4.5, nine times before 4.9 s, so the
    // bound of 8 leaves one to spare.
    EXPECT_GE(turns, 8) << "half-second passes back and forth";
    stage.RunFor(0.2);
    EXPECT_FALSE(tweened.tweenBehaviour.IsRunning());
    // The tween may be cut off in mid-swing, so the object is compared with wherever it stopped
    // and not with either end.
    const engine::Quat stopped = swing.GetTransform().Rotation();
    stage.RunFor(1.0);
    EXPECT_LT(engine::Angle(swing.GetTransform().Rotation(), stopped), 1e-3f);
}

TEST_F(TweenComponentsTest, AWidgetTweenWaitsForItsDelayAndIsDestroyedCountingFromItsStart) {
    engine::SceneObject& canvas = stage.Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    engine::SceneObject& panel = stage.Create("Panel", &canvas);
    auto& rect = panel.AddComponent<engine::RectTransform>();
    auto& tweened = panel.AddComponent<BasicTweenUI>();
    tweened.isLocal = true;
    tweened.fromValue = {0.0f, 0.0f, 0.0f};
    tweened.toValue = {100.0f, 50.0f, 0.0f};
    // A looping tween has no end of its own, so when it is found stopped below, the automatic
    // destruction must have done it.
    tweened.loopType = tween::LoopType::loop;
    tweened.delay = 1.5f;
    tweened.destroyAutomatically = true;
    // Shorter than the delay on purpose. Counted from the component's creation, the second would
    // be over before the tween moved; counted from the tween's start at 1.5 s, it ends at about
    // 2.5 s.
    tweened.destructionTime = 1.0f;
    stage.Frames(1);
    // With the start frame this reaches about 1.47 s, just before the delay of 1.5 s runs out.
    stage.RunFor(1.45);
    EXPECT_EQ(rect.anchoredPosition, engine::Vec2(0.0f, 0.0f)) << "nothing moves before the delay";
    stage.RunFor(0.3);
    EXPECT_GT(rect.anchoredPosition.x, 0.0f);
    // Both axes share one progress value, and the way from (0, 0) to (100, 50) keeps y at half of
    // x at any moment of the loop.
    EXPECT_NEAR(rect.anchoredPosition.y * 2.0f, rect.anchoredPosition.x, 1e-3f);
    EXPECT_TRUE(tweened.tweenBehaviour.IsRunning()) << "still within a second of its start";
    // Reaches about 2.77 s, past the destruction at about 2.5 s.
    stage.RunFor(1.0);
    EXPECT_FALSE(tweened.tweenBehaviour.IsRunning());
}

TEST_F(TweenComponentsTest, AColourFadesOnItsImageAndAMisplacedComponentIsReported) {
    engine::SceneObject& canvas = stage.Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    engine::SceneObject& panel = stage.Create("Panel", &canvas);
    panel.AddComponent<engine::RectTransform>();
    auto& image = panel.AddComponent<engine::Image>();
    auto& fade = panel.AddComponent<ColorTweenUI>();
    fade.fromValue = {1.0f, 1.0f, 1.0f, 1.0f};
    fade.toValue = {1.0f, 0.0f, 0.0f, 0.0f};
    fade.tweeningTime = 1.0f;
    stage.Frames(1);
    stage.RunFor(0.5);
    // Green and alpha both go from 1 to 0, so each is near 0.5 half way through. Alpha is checked
    // too because it has to fade along with the colour.
    EXPECT_NEAR(image.color.g, 0.5f, 0.05f);
    EXPECT_NEAR(image.color.a, 0.5f, 0.05f);
    stage.RunFor(0.6);
    EXPECT_EQ(image.color, engine::Color(1.0f, 0.0f, 0.0f, 0.0f));

    stage.Log().Clear();
    // Neither object has the part its component needs: no Image on the first, no RectTransform on
    // the second. Running 60 frames and expecting a count of 1 shows that the fault is reported
    // once and not on each frame.
    stage.Create("Bare").AddComponent<ColorTweenUI>();
    stage.Create("Plain").AddComponent<BasicTweenUI>();
    stage.Frames(60);
    EXPECT_EQ(stage.Log().Count("ColorTweenUI needs an Image on its object. Error in: Bare"), 1);
    EXPECT_EQ(stage.Log().Count("BasicTweenUI needs a RectTransform on its object. Error in: Plain"), 1);
}

TEST_F(TweenComponentsTest, ConstantSpinsAndDriftsFollowTheObjectsOwnAxes) {
    using Type = BasicTransformation::TRANSFORMATION_TYPE;
    using Direction = BasicTransformation::DIRECTION;
    struct Case {
        const char* what;
        Type type;
        Direction direction;
        float speed;
        engine::Vec3 startEuler;
        engine::Vec3 position;  // after one second
        float yaw;              // after one second
    };
    // In the last row the object is turned 90 degrees, so its right axis in world space is (0, 0,
    // -1). Applying that vector in the object's own frame turns it by 90 degrees again, giving
    // (-1, 0, 0). The row pins this double turn, so moving along the plain right axis would fail
    // it.
    const Case cases[] = {
        {"a quarter turn a second about the vertical", Type::ROTATION, Direction::UP, 90.0f, {0, 0, 0}, {0, 0, 0}, 90.0f},
        {"two units a second forward", Type::TRANSLATION, Direction::FORWARD, 2.0f, {0, 0, 0}, {0, 0, 2}, 0.0f},
        {"up, whatever the heading", Type::TRANSLATION, Direction::UP, 1.0f, {0, 90, 0}, {0, 1, 0}, 90.0f},
        // The world-space right axis of a turned object, turned once more by its own frame.
        {"right of an object turned right", Type::TRANSLATION, Direction::RIGHT, 1.0f, {0, 90, 0}, {-1, 0, 0}, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SceneObject& mover = stage.Create("Mover");
        mover.GetTransform().SetEulerAngles(c.startEuler);
        auto& motion = mover.AddComponent<BasicTransformation>();
        motion.type = c.type;
        motion.direction = c.direction;
        motion.speed = c.speed;
        // Sixty frames make one second, so each expected position is simply the speed along its
        // direction.
        stage.Frames(60);
        ExpectNear(mover.GetTransform().Position(), c.position, 2e-3f);
        EXPECT_NEAR(engine::DeltaAngle(mover.GetTransform().EulerAngles().y, c.yaw), 0.0f, 0.05f);
        engine::Destroy(mover);
        stage.Frames(1);
    }
}

}  // namespace
}  // namespace game
