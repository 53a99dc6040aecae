// Animation clips (curves, wrap modes, files), the clip-playing Animation component
// with cross-fades, and the trigger-driven Animator.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animation_clip_cache.h"
#include "engine/animation/animation_clip_reader.h"
#include "engine/animation/animator.h"
#include "engine/animation/crc32.h"
#include "stage.h"
#include "temp_directory.h"

using engine::AnimatedProperty;
using engine::Animation;
using engine::AnimationClip;
using engine::Animator;
using engine::Interpolation;
using engine::SceneObject;
using engine::Vec3;
using engine::WrapMode;

namespace {

namespace fs = std::filesystem;
using ClipPtr = std::shared_ptr<AnimationClip>;

// Tests animation from the bottom up: hashes and curves first, then clip files, the Animation
// component, the Animator and finally scene files that set up both components. The component tests
// build a small rig, run a known number of frames of a sixtieth of a second and compare the arm's
// position with a value worked out by hand. Clips are kept simple for that reason: Slide moves
// linearly and Hold stands still, so a position tells which clip is playing, how far it is or how
// two are mixed. A rig is set up while inactive, because activation is when the components take up
// their clips and states.
constexpr float kFrame = 1.0f / 60.0f;

/// A clip moving `path` in x from `from` (t = 0) to `to` (t = length).
ClipPtr Slide(const std::string& name, float from, float to, WrapMode wrap = WrapMode::Loop, float length = 1.0f,
              const std::string& path = "Arm") {
    // With linear keys x is from + (to - from) x t / length. A slide from 0 to 6 over 1 s thus
    // gains 0.1 a frame and stands at 3 after 30 frames.
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->wrapMode = wrap;
    clip->AddPositionKey(path, 0.0f, Vec3{from, 0.0f, 0.0f});
    clip->AddPositionKey(path, length, Vec3{to, 0.0f, 0.0f});
    return clip;
}

/// A clip holding `path` at x and turned by `yaw` degrees.
ClipPtr Hold(const std::string& name, float x, float yaw = 0.0f, const std::string& path = "Arm") {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->wrapMode = WrapMode::Loop;
    clip->AddPositionKey(path, 0.0f, Vec3{x, 0.0f, 0.0f});
    // The second, equal key does not move anything but makes the clip 1 s long, since a clip's
    // length follows its last key.
    clip->AddPositionKey(path, 1.0f, Vec3{x, 0.0f, 0.0f});
    // One key is enough for a constant rotation, as a curve holds its end values outside its keys.
    clip->AddEulerKey(path, 0.0f, Vec3{0.0f, yaw, 0.0f});
    return clip;
}

/// A throw-away asset directory.
class TempAssets : public test::TempDirectory {
public:
    explicit TempAssets(const std::string& label) : test::TempDirectory("fps-animation-" + label) {}
};

class AnimationTest : public ::testing::Test {
protected:
    // The cache is shared by the whole process, and tests write clip files under the same names in
    // different folders. Clearing it keeps one test from being given another's clip.
    void SetUp() override { engine::AnimationClipCache::Clear(); }

    /// "Rig" with child "Arm" (which has child "Hand"), inactive until Activate so the
    /// components can be set up before their creation step.
    SceneObject& MakeRig() {
        SceneObject& rig = stage.Create("Rig");
        // Made inactive before the components are added; the caller must activate the rig once its
        // fields are set.
        rig.SetActive(false);
        SceneObject& arm = stage.Create("Arm", &rig);
        stage.Create("Hand", &arm);
        return rig;
    }
    static SceneObject& Arm(SceneObject& rig) { return *rig.FindChild("Arm"); }
    static float ArmX(SceneObject& rig) { return Arm(rig).GetTransform().LocalPosition().x; }

    Animation& MakeAnimation(std::vector<ClipPtr> clips) {
        SceneObject& rig = MakeRig();
        Animation& animation = rig.AddComponent<Animation>();
        for (const ClipPtr& clip : clips) animation.clips.push_back(clip);
        // Turned off before activation, so a clip starts only when the test calls Play.
        animation.playAutomatically = false;
        rig.SetActive(true);
        return animation;
    }

    test::Stage stage;
};

// ---------------------------------------------------------------------------------
// Hashes and clips.

TEST(AnimationHashTest, TriggerIdsAreTheSignedCrc32OfTheirNames) {
    // The ids are signed, so a hash with its top bit set is negative: -118708495 for "Fire" is
    // 4176258801 unsigned, which the cast below turns it back into.
    const std::pair<const char*, int32_t> kIds[] = {{"Idle", 2081823275}, {"Walk", 765711723}, {"Run", 1748754976},
                                                    {"Fire", -118708495}, {"Aim", 153482222},  {"Death", 646380074}};
    for (const auto& [name, id] : kIds) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Animator::StringToHash(name), id);
        EXPECT_EQ(engine::Crc32(name), static_cast<uint32_t>(id));
    }
    EXPECT_EQ(engine::Crc32("123456789"), 0xCBF43926u);  // the standard check value
    EXPECT_EQ(engine::Crc32(""), 0u);
}

TEST(AnimationClipTest, CurvesInterpolateBetweenKeysAndHoldTheEndValues) {
    AnimationClip clip;
    clip.AddPositionKey("Arm", 1.0f, Vec3{10.0f, 0.0f, 0.0f});
    clip.AddPositionKey("Arm", 0.0f, Vec3{0.0f});  // out of order: sorted in
    clip.AddPositionKey("Arm", 2.0f, Vec3{10.0f, 0.0f, 0.0f});
    clip.AddPositionKey("Arm", 2.0f, Vec3{20.0f, 0.0f, 0.0f});  // same time: a step
    const engine::AnimationCurve& curve = *clip.FindCurve("Arm", AnimatedProperty::Position);
    // At 0.25 the value is a quarter of the way from 0 to 10. At 1.999 the next key is the first
    // of the two at 2.0, so it is still 10; at 2.0 itself the later key counts and gives 20. Times
    // before 0 and after 2 hold the end values.
    const std::pair<float, float> kLinear[] = {{-1.0f, 0.0f}, {0.25f, 2.5f}, {1.5f, 10.0f},
                                               {1.999f, 10.0f}, {2.0f, 20.0f}, {5.0f, 20.0f}};
    for (const auto& [time, x] : kLinear) EXPECT_NEAR(curve.EvaluateVector(time).x, x, 1e-4f) << "t=" << time;
    EXPECT_EQ(clip.length, 2.0f);

    // Smooth: flat tangents at the end keys ease in (3s² - 2s³ of the way at s).
    engine::AnimationCurve& eased = clip.CurveFor("Leg", AnimatedProperty::Position);
    eased.interpolation = Interpolation::Smooth;
    // The keys are assigned directly, without the sorting of AddPositionKey, so they must be given
    // in order of time.
    eased.vectorKeys = {{0.0f, Vec3{0.0f}}, {1.0f, Vec3{1.0f}}};
    // By the formula above, 3 x 0.0625 - 2 x 0.015625 = 0.15625, where a linear curve would give
    // 0.25.
    EXPECT_NEAR(eased.EvaluateVector(0.25f).x, 0.15625f, 1e-5f);
    EXPECT_NEAR(eased.EvaluateVector(0.5f).x, 0.5f, 1e-5f);

    clip.AddEulerKey("Arm", 0.0f, Vec3{0.0f, 0.0f, 0.0f});
    clip.AddEulerKey("Arm", 1.0f, Vec3{0.0f, 90.0f, 0.0f});
    const Vec3 halfway = engine::ToEuler(clip.FindCurve("Arm", AnimatedProperty::Rotation)->EvaluateRotation(0.5f));
    EXPECT_NEAR(halfway.y, 45.0f, 1e-3f);
}

TEST(AnimationClipTest, WrapModesMapPlaybackTimeIntoTheClip) {
    struct Case {
        WrapMode mode;
        double time;
        float expected;
    };
    // The clip is 2 s long. Once and ClampForever hold at either end. Loop takes the remainder,
    // also for negative times, so -0.5 becomes 1.5. PingPong has a period of 4 s and runs
    // backwards in its second half: 2.5 becomes 4 - 2.5 = 1.5, and 4.5 is 0.5 into the next
    // period.
    const Case cases[] = {
        {WrapMode::Once, 2.5, 2.0f},         {WrapMode::ClampForever, 7.0, 2.0f}, {WrapMode::Once, -1.0, 0.0f},
        {WrapMode::Loop, 2.5, 0.5f},         {WrapMode::Loop, 4.0, 0.0f},         {WrapMode::Loop, -0.5, 1.5f},
        {WrapMode::PingPong, 1.5, 1.5f},     {WrapMode::PingPong, 2.5, 1.5f},     {WrapMode::PingPong, 4.5, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(engine::WrapClipTime(c.time, 2.0f, c.mode), c.expected, 1e-5f)
            << "mode " << static_cast<int>(c.mode) << " at " << c.time;
    // A clip without length has no remainder to take, as dividing by 0 would give nan; the answer
    // is its start.
    EXPECT_EQ(engine::WrapClipTime(3.0, 0.0f, WrapMode::Loop), 0.0f);
}

TEST(AnimationClipTest, ClipJsonIsRead) {
    // The stated length of 0.5 holds although the last key is at 0.2. A rotation key may have
    // three numbers, Euler angles in degrees, or four, a quaternion with w last.
    auto read = engine::ParseAnimationClip(R"({"length": 0.5, "wrap": "pingPong", "curves": [
        {"path": "Weapon", "property": "position", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 0.2, "v": [0, 0, -1]}]},
        {"path": "", "property": "rotation", "interpolation": "smooth",
         "keys": [{"t": 0, "v": [0, 90, 0]}, {"t": 0.2, "v": [0, 0, 0, 2]}]}]})",
                                           "anim/Recoil.json");
    ASSERT_TRUE(read.Ok()) << read.ErrorText();
    const AnimationClip& clip = *read.Value();
    EXPECT_EQ(clip.name, "Recoil");  // from the file's stem
    EXPECT_EQ(clip.length, 0.5f);
    EXPECT_EQ(clip.wrapMode, WrapMode::PingPong);
    // 0.1 is half-way to the key at 0.2, so z is half of -1.
    EXPECT_NEAR(clip.FindCurve("Weapon", AnimatedProperty::Position)->EvaluateVector(0.1f).z, -0.5f, 1e-6f);
    // The empty path means the object that carries the component, not a child.
    const engine::AnimationCurve& turn = *clip.FindCurve("", AnimatedProperty::Rotation);
    EXPECT_EQ(turn.interpolation, Interpolation::Smooth);
    EXPECT_NEAR(engine::ToEuler(turn.EvaluateRotation(0.0f)).y, 90.0f, 1e-3f);
    // The key (0, 0, 0, 2) is the identity at twice its length; without normalising it the angle
    // would be wrong.
    EXPECT_NEAR(engine::Angle(turn.EvaluateRotation(0.2f), engine::kQuatIdentity), 0.0f, 1e-3f);  // normalised
}

TEST(AnimationClipTest, BadClipJsonIsRefusedNamingFileAndPointer) {
    struct Case {
        const char* what;
        const char* text;
        const char* expected;
    };
    // A message is the file, a JSON pointer and the reason. Indices in the pointer count from 0,
    // so /curves/0/keys/1/t is the time of the first curve's second key. Malformed text has no
    // pointer to name and gives a line instead.
    const Case cases[] = {
        {"malformed", "{\"curves\": [\n}", "anim/Bad.json: malformed JSON at line 2"},
        // Regression: a number no double holds threw out of the reader and aborted the game.
        {"number too large", R"({"curves": [{"path": "", "property": "scale", "keys": [{"t": 0, "v": [1, 1, 2e999]}]}]})",
         "anim/Bad.json: /curves/0/keys/0/v/2: number overflow parsing '2e999'"},
        {"not an object", "[]", "anim/Bad.json: /: expected a clip object"},
        {"unknown key", R"({"lenght": 1, "curves": []})", "anim/Bad.json: /lenght: unknown key"},
        {"no curves", R"({"name": "A"})", "anim/Bad.json: /curves: expected an array of curves"},
        {"bad wrap", R"({"wrap": "forever", "curves": []})", "anim/Bad.json: /wrap: expected once, loop"},
        {"negative length", R"({"length": -1, "curves": []})", "anim/Bad.json: /length: expected a finite time"},
        {"bad property", R"({"curves": [{"path": "A", "property": "colour", "keys": [{"t": 0, "v": [0, 0, 0]}]}]})",
         "anim/Bad.json: /curves/0/property: expected position, rotation or scale"},
        {"no path", R"({"curves": [{"property": "scale", "keys": [{"t": 0, "v": [1, 1, 1]}]}]})",
         "anim/Bad.json: /curves/0/path: a curve needs the path"},
        {"no keys", R"({"curves": [{"path": "A", "property": "scale", "keys": []}]})",
         "anim/Bad.json: /curves/0/keys: expected a non-empty array"},
        {"time not a number",
         R"({"curves": [{"path": "A", "property": "position", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": "1", "v": [1, 0, 0]}]}]})",
         "anim/Bad.json: /curves/0/keys/1/t: expected a number, found string"},
        {"decreasing times",
         R"({"curves": [{"path": "A", "property": "position", "keys": [{"t": 1, "v": [0, 0, 0]}, {"t": 0.5, "v": [1, 0, 0]}]}]})",
         "anim/Bad.json: /curves/0/keys/1/t: key times must not decrease"},
        {"quaternion on a position",
         R"({"curves": [{"path": "A", "property": "position", "keys": [{"t": 0, "v": [0, 0, 0, 1]}]}]})",
         "anim/Bad.json: /curves/0/keys/0/v: expected an array of 3 numbers"},
        {"element not a number",
         R"({"curves": [{"path": "A", "property": "rotation", "keys": [{"t": 0, "v": [0, "up", 0]}]}]})",
         "anim/Bad.json: /curves/0/keys/0/v/1: expected a finite number"},
        {"zero quaternion", R"({"curves": [{"path": "A", "property": "rotation", "keys": [{"t": 0, "v": [0, 0, 0, 0]}]}]})",
         "anim/Bad.json: /curves/0/keys/0/v: a quaternion key must not be zero"},
        {"same property twice",
         R"({"curves": [{"path": "A", "property": "scale", "keys": [{"t": 0, "v": [1, 1, 1]}]},
                        {"path": "A", "property": "scale", "keys": [{"t": 0, "v": [2, 2, 2]}]}]})",
         "anim/Bad.json: /curves/1: another curve already animates this property of 'A'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto read = engine::ParseAnimationClip(c.text, "anim/Bad.json");
        ASSERT_FALSE(read.Ok());
        // The text is searched and not compared whole, so the reason may go on after the expected
        // part.
        EXPECT_NE(read.ErrorText().find(c.expected), std::string::npos) << read.ErrorText();
    }
    // Every fault of a file is reported, not only the first.
    auto both = engine::ParseAnimationClip(R"({"wrap": 3, "curves": [{"path": "A", "property": "scale", "keys": 1}]})",
                                           "anim/Bad.json");
    ASSERT_FALSE(both.Ok());
    EXPECT_NE(both.ErrorText().find("/wrap"), std::string::npos);
    EXPECT_NE(both.ErrorText().find("/curves/0/keys"), std::string::npos);
}

// ---------------------------------------------------------------------------------
// The Animation component.

TEST_F(AnimationTest, PlayAppliesTheClipToTheTransformsOnItsPaths) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Reach";
    clip->wrapMode = WrapMode::Loop;
    // The three paths are the rig itself, its child and its grandchild; a slash steps down one
    // level.
    for (const char* path : {"", "Arm", "Arm/Hand"}) {
        clip->AddPositionKey(path, 0.0f, Vec3{0.0f});
        clip->AddPositionKey(path, 1.0f, Vec3{0.0f, 6.0f, 0.0f});
    }
    clip->AddScaleKey("Arm", 0.0f, Vec3{1.0f});
    clip->AddScaleKey("Arm", 1.0f, Vec3{3.0f});
    Animation& animation = MakeAnimation({clip});
    ASSERT_TRUE(animation.Play("Reach"));
    stage.Frames(30);
    SceneObject& rig = animation.Owner();
    // 30 frames are half of the 1 s clip: y is half of 6, and the scale is half-way from 1 to 3.
    // Positions are local, so the three movements do not add up in these checks.
    EXPECT_NEAR(rig.GetTransform().LocalPosition().y, 3.0f, 1e-4f);
    EXPECT_NEAR(Arm(rig).GetTransform().LocalPosition().y, 3.0f, 1e-4f);
    EXPECT_NEAR(Arm(rig).FindChild("Hand")->GetTransform().LocalPosition().y, 3.0f, 1e-4f);
    EXPECT_NEAR(Arm(rig).GetTransform().LocalScale().x, 2.0f, 1e-4f);
    // An unknown name is refused with false and a log line naming the object and the clip.
    EXPECT_FALSE(animation.Play("Nope"));
    EXPECT_TRUE(stage.Log().Contains("Animation on 'Rig' has no clip named 'Nope'"));
}

TEST_F(AnimationTest, PlayStopsTheOtherClips) {
    Animation& animation = MakeAnimation({Hold("Low", 1.0f), Hold("High", 5.0f)});
    animation.Play("Low");
    stage.Frames(3);
    animation.Play("High");
    stage.Frames(1);
    EXPECT_FALSE(animation.IsPlaying("Low"));
    EXPECT_TRUE(animation.IsPlaying("High"));
    // Exactly 5 after a single frame: Play switches at once, without the mixing that CrossFade
    // does.
    EXPECT_NEAR(ArmX(animation.Owner()), 5.0f, 1e-5f);
}

TEST_F(AnimationTest, RewindRestartsAClip) {
    Animation& animation = MakeAnimation({Slide("Move", 0.0f, 6.0f)});
    animation.Play("Move");
    stage.Frames(30);
    EXPECT_NEAR(ArmX(animation.Owner()), 3.0f, 1e-3f);
    animation.Rewind("Move");
    stage.Frames(1);
    // One frame after the rewind the clip is a sixtieth of a second in, so x is 0.1 and not the
    // 3.1 it would have reached. Rewinding does not stop the clip.
    EXPECT_NEAR(ArmX(animation.Owner()), 6.0f * kFrame, 1e-4f);
    EXPECT_TRUE(animation.IsPlaying("Move"));
}

TEST_F(AnimationTest, SpeedScalesPlaybackAndAOnceClipStopsAtItsEnd) {
    struct Case {
        float speed;
        // 60 divided by the speed, so the half-way frame gives x = 3 in each case.
        int framesToEnd;  // a clip of 1 s
    };
    for (const Case& c : {Case{1.0f, 60}, Case{2.0f, 30}, Case{0.5f, 120}}) {
        SCOPED_TRACE(c.speed);
        Animation& animation = MakeAnimation({Slide("Move", 0.0f, 6.0f, WrapMode::Once)});
        animation.Play("Move");
        animation.SetSpeed("Move", c.speed);
        stage.Frames(c.framesToEnd / 2);
        EXPECT_NEAR(ArmX(animation.Owner()), 3.0f, 1e-3f);
        // The end is approached from both sides: at speed 1 this makes 30 + 28 = 58 frames, still
        // playing, and the next four make 62, past the end. Testing at frame 60 itself would hang
        // on rounding.
        stage.Frames(c.framesToEnd / 2 - 2);
        EXPECT_TRUE(animation.IsPlaying());
        stage.Frames(4);
        EXPECT_FALSE(animation.IsPlaying());
        EXPECT_NEAR(ArmX(animation.Owner()), 6.0f, 1e-5f);  // the last pose stays
        // The loop builds a new rig each time, so the old one is destroyed and a frame run before
        // the next case.
        engine::Destroy(animation.Owner());
        stage.Frames(1);
    }
}

TEST_F(AnimationTest, ADisabledAnimationNeitherAdvancesNorMovesItsChild) {
    Animation& animation = MakeAnimation({Slide("Move", 0.0f, 6.0f)});
    animation.Play("Move");
    stage.Frames(10);
    const float x = ArmX(animation.Owner());
    animation.SetEnabled(false);
    // Moved by hand to a place the clip does not reach, so a write by the disabled component would
    // show.
    Arm(animation.Owner()).GetTransform().SetLocalPosition(Vec3{-1.0f, 0.0f, 0.0f});
    stage.Frames(20);
    EXPECT_EQ(ArmX(animation.Owner()), -1.0f);
    animation.SetEnabled(true);
    stage.Frames(1);
    // After ten frames x was about 1, so one more gives about 1.1. Had time run on while disabled,
    // the 20 frames would have added 2 more.
    EXPECT_NEAR(ArmX(animation.Owner()), x + 6.0f * kFrame, 1e-4f);  // resumes where it was
}

TEST_F(AnimationTest, CrossFadeMixesBothClipsByFadeProgressThenPlaysOnlyTheNewOne) {
    Animation& animation = MakeAnimation({Hold("Low", 0.0f, 0.0f), Hold("High", 10.0f, 90.0f)});
    animation.Play("Low");
    stage.Frames(2);
    // The fade lasts 0.5 s, which is 30 frames.
    ASSERT_TRUE(animation.CrossFade("High", 0.5f));
    SceneObject& arm = Arm(animation.Owner());
    int done = 0;
    for (int frames : {6, 15, 24}) {
        // The frame counts are totals since the fade began, so only the difference is run: 6, then
        // 9, then 9.
        stage.Frames(frames - done);
        done = frames;
        const float progress = static_cast<float>(frames) / 30.0f;
        SCOPED_TRACE(progress);
        // "Low" holds x = 0 and yaw 0, so the mix is simply the share of "High": after 6 frames
        // progress is 0.2, x is 2 and the yaw 18 degrees.
        EXPECT_NEAR(arm.GetTransform().LocalPosition().x, 10.0f * progress, 1e-3f);
        EXPECT_NEAR(engine::ToEuler(arm.GetTransform().LocalRotation()).y, 90.0f * progress, 1e-2f);
        EXPECT_NEAR(animation.Weight("High"), progress, 1e-4f);
        EXPECT_TRUE(animation.IsPlaying("Low"));
    }
    // This makes 31 frames in total, one past the end of the fade, by when the old clip must have
    // stopped.
    stage.Frames(7);
    EXPECT_NEAR(arm.GetTransform().LocalPosition().x, 10.0f, 1e-5f);
    EXPECT_FALSE(animation.IsPlaying("Low"));
    EXPECT_EQ(animation.Weight("High"), 1.0f);
}

TEST_F(AnimationTest, APropertyOnlyTheFadingClipAnimatesFadesToItsRestValue) {
    // "Reach" moves the hand, "Low" does not: the hand returns to where it stood.
    ClipPtr reach = Hold("Reach", 0.0f);
    reach->AddPositionKey("Arm/Hand", 0.0f, Vec3{0.0f, 4.0f, 0.0f});
    Animation& animation = MakeAnimation({reach, Hold("Low", 0.0f)});
    engine::Transform& hand = Arm(animation.Owner()).FindChild("Hand")->GetTransform();
    // Set before the first Play, so that this is the rest value the hand later returns to.
    hand.SetLocalPosition(Vec3{0.0f, 2.0f, 0.0f});
    animation.Play("Reach");
    stage.Frames(1);
    EXPECT_NEAR(hand.LocalPosition().y, 4.0f, 1e-5f);
    animation.CrossFade("Low", 0.5f);
    stage.Frames(15);
    // Half-way through the fade the hand is half-way between the clip's 4 and its rest value of 2.
    EXPECT_NEAR(hand.LocalPosition().y, 3.0f, 1e-3f);
    stage.Frames(20);
    EXPECT_NEAR(hand.LocalPosition().y, 2.0f, 1e-3f);
}

TEST_F(AnimationTest, PlayAutomaticallyPlaysTheDefaultClipOnActivation) {
    struct Case {
        const char* what;
        bool automatic;
        bool setDefault;
        float expectedX;
    };
    // With no clip chosen, the first of the list plays. With automatic play off, the chosen clip
    // is ignored and the arm stays at 0, where it was created.
    const Case cases[] = {{"first clip", true, false, 1.0f},
                          {"the clip field", true, true, 5.0f},
                          {"off", false, true, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& rig = MakeRig();
        Animation& animation = rig.AddComponent<Animation>();
        animation.clips = {Hold("Low", 1.0f), Hold("High", 5.0f)};
        if (c.setDefault) animation.clip = animation.clips[1];
        animation.playAutomatically = c.automatic;
        rig.SetActive(true);
        // Checked before any frame is run: activation itself starts the clip.
        EXPECT_EQ(animation.IsPlaying(), c.automatic);
        stage.Frames(1);
        EXPECT_NEAR(ArmX(rig), c.expectedX, 1e-5f);
        engine::Destroy(rig);
        stage.Frames(1);
    }
}

TEST_F(AnimationTest, ACopyAnimatesItsOwnChildrenNotTheOriginals) {
    Animation& animation = MakeAnimation({Slide("Move", 0.0f, 6.0f)});
    animation.Play("Move");
    stage.Frames(1);  // binds the original's pose to its own arm
    SceneObject& copy = engine::Instantiate(animation.Owner(), Vec3{0.0f}, engine::kQuatIdentity);
    Animation& copied = *copy.GetComponent<Animation>();
    // A copy has the clips but not the playing state of its original, so it has to be started by
    // itself.
    EXPECT_FALSE(copied.IsPlaying());
    // The original is stopped so that it cannot overwrite the -1 set next; any change from that
    // value could then come only from the copy writing to the wrong arm.
    animation.Stop();
    Arm(animation.Owner()).GetTransform().SetLocalPosition(Vec3{-1.0f, 0.0f, 0.0f});
    copied.Play("Move");
    stage.Frames(30);
    EXPECT_EQ(ArmX(animation.Owner()), -1.0f);
    EXPECT_NEAR(ArmX(copy), 3.0f, 1e-3f);
}

TEST_F(AnimationTest, AMissingPathIsWarnedAboutOnceAndTheRestStillPlays) {
    ClipPtr clip = Slide("Move", 0.0f, 6.0f);
    clip->AddPositionKey("Leg", 0.0f, Vec3{1.0f});
    Animation& animation = MakeAnimation({clip});
    animation.Play("Move");
    stage.Frames(30);
    // The count is taken after 30 frames, so a warning repeated in each frame would show as 30.
    EXPECT_EQ(stage.Log().Count("Animation on 'Rig': clip 'Move' animates the position of 'Leg', which is not there"), 1);
    EXPECT_NEAR(ArmX(animation.Owner()), 3.0f, 1e-3f);
}

// ---------------------------------------------------------------------------------
// The Animator.

class AnimatorTest : public AnimationTest {
protected:
    /// Idle (Arm at x 1), Walk (2), Run (3), Death (4); Idle <-> Walk, Walk <-> Run,
    /// Death from any state; a cross-fade of `fade` seconds into Walk.
    Animator& MakeAnimator(float fade = 0.0f, const std::string& defaultState = {}) {
        SceneObject& rig = MakeRig();
        Animator& animator = rig.AddComponent<Animator>();
        animator.AddState("Idle", Hold("Idle", 1.0f));
        animator.AddState("Walk", Hold("Walk", 2.0f));
        animator.AddState("Run", Hold("Run", 3.0f));
        // The last two arguments are the speed and whether the state loops. Death does not loop,
        // so it holds its last pose.
        animator.AddState("Death", Hold("Death", 4.0f), 1.0f, false);
        animator.AddTransition("Idle", "Walk", "Walk", fade);
        animator.AddTransition("Walk", "Idle", "Idle");
        animator.AddTransition("Walk", "Run", "Run");
        animator.AddTransition("Run", "Walk", "Walk");
        animator.AddAnyStateTransition("Death", "Death");
        animator.defaultState = defaultState;
        // Activation enters the default state, or the first one added, Idle, if no name is given.
        rig.SetActive(true);
        return animator;
    }
};

TEST_F(AnimatorTest, TriggersMoveTheMachineAlongItsTransitions) {
    struct Case {
        const char* what;
        std::function<void(Animator&)> act;
        const char* state;
        float x;
    };
    // Triggers may be set by name or by its hash; 765711723 is the hash of "Walk" from the table
    // of ids. A trigger that fits no transition out of the current state changes nothing, and one
    // reset before the next frame has no effect.
    const Case cases[] = {
        {"id of Walk", [](Animator& a) { a.SetTrigger(765711723); }, "Walk", 2.0f},
        {"name", [](Animator& a) { a.SetTrigger("Walk"); }, "Walk", 2.0f},
        {"unknown trigger", [](Animator& a) { a.SetTrigger("Jump"); }, "Idle", 1.0f},
        {"no transition from Idle", [](Animator& a) { a.SetTrigger("Run"); }, "Idle", 1.0f},
        {"from any state", [](Animator& a) { a.SetTrigger(Animator::StringToHash("Death")); }, "Death", 4.0f},
        {"reset before the step", [](Animator& a) { a.SetTrigger("Walk"); a.ResetTrigger("Walk"); }, "Idle", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Animator& animator = MakeAnimator();
        // True before any frame has run, since entering the first state is part of activation.
        EXPECT_TRUE(animator.IsInState("Idle"));
        c.act(animator);
        // Triggers are only stored when set; the machine acts on them in its next step, which is
        // why a reset in time still works.
        stage.Frames(1);
        EXPECT_TRUE(animator.IsInState(c.state)) << animator.CurrentStateName();
        EXPECT_EQ(animator.CurrentStateHash(), Animator::StringToHash(c.state));
        EXPECT_NEAR(ArmX(animator.Owner()), c.x, 1e-5f);
        engine::Destroy(animator.Owner());
        stage.Frames(1);
    }
}

TEST_F(AnimatorTest, ATriggerIsUsedOnceAndWaitsUntilATransitionUsesIt) {
    Animator& animator = MakeAnimator();
    animator.SetTrigger("Walk");
    animator.SetTrigger("Walk");  // setting twice is still one trigger
    stage.Frames(1);
    EXPECT_TRUE(animator.IsInState("Walk"));
    EXPECT_FALSE(animator.IsTriggerSet(Animator::StringToHash("Walk")));
    animator.SetTrigger("Idle");
    // Two frames, so that a second "Walk" left over from the double setting would have led back to
    // Walk.
    stage.Frames(2);
    EXPECT_TRUE(animator.IsInState("Idle"));  // "Walk" was used up

    // "Run" does nothing in Idle but stays set, and fires once Walk is reached.
    animator.SetTrigger("Run");
    stage.Frames(2);
    EXPECT_TRUE(animator.IsInState("Idle"));
    EXPECT_TRUE(animator.IsTriggerSet(Animator::StringToHash("Run")));
    animator.SetTrigger("Walk");
    stage.Frames(1);
    EXPECT_TRUE(animator.IsInState("Walk"));
    // Reaching Walk used up that frame's step, so the waiting "Run" takes effect one frame later.
    stage.Frames(1);
    EXPECT_TRUE(animator.IsInState("Run"));

    // Transitions from any state come first, one per step.
    animator.SetTrigger("Walk");
    // Set second, yet it wins over "Walk", which stays set and finds no way out of Death in the
    // next step.
    animator.SetTrigger("Death");
    stage.Frames(1);
    EXPECT_TRUE(animator.IsInState("Death"));
    stage.Frames(1);
    EXPECT_TRUE(animator.IsInState("Death"));  // no transition leaves Death on "Walk"
}

TEST_F(AnimatorTest, ATransitionWithADurationCrossFadesTheStatesClips) {
    Animator& animator = MakeAnimator(0.5f);
    stage.Frames(1);
    animator.SetTrigger("Walk");
    stage.Frames(15);
    // The machine is in the new state as soon as the fade begins; IsInTransition tells whether the
    // old clip still has a share.
    EXPECT_TRUE(animator.IsInState("Walk"));
    EXPECT_TRUE(animator.IsInTransition());
    // 15 of the 30 frames of the fade: half-way between Idle at 1 and Walk at 2.
    EXPECT_NEAR(ArmX(animator.Owner()), 1.5f, 1e-3f);
    stage.Frames(16);
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_NEAR(ArmX(animator.Owner()), 2.0f, 1e-5f);
}

TEST_F(AnimatorTest, DefaultStateAndNormalizedTime) {
    Animator& animator = MakeAnimator(0.0f, "Walk");
    EXPECT_TRUE(animator.IsInState("Walk"));
    // States keep the order in which they were added, so index 1 is Walk.
    animator.states[1].speed = 2.0f;
    stage.Frames(45);  // 0.75 s at speed 2: half-way through the second pass of 1 s
    // Counted in passes of the clip and not wrapped: 45 frames x 2 / 60 = 1.5.
    EXPECT_NEAR(animator.NormalizedTime(), 1.5f, 1e-3f);
    // Play enters a state directly, without a trigger or a transition.
    ASSERT_TRUE(animator.Play("Death"));
    stage.Frames(90);
    EXPECT_NEAR(animator.NormalizedTime(), 1.5f, 1e-3f);  // counts on, holding the last pose
    EXPECT_NEAR(ArmX(animator.Owner()), 4.0f, 1e-5f);
}

TEST_F(AnimatorTest, FaultyTransitionsAreLoggedAndLeftOut) {
    SceneObject& rig = MakeRig();
    Animator& animator = rig.AddComponent<Animator>();
    // These states have no clip, which is allowed; only the repeated name, the unknown names in
    // the transitions and the unknown default are reported.
    animator.AddState("Idle");
    animator.AddState("Idle");
    animator.AddTransition("Idle", "Wlak", "Walk");
    animator.AddTransition("Sit", "Idle", "Idle");
    animator.defaultState = "Nap";
    rig.SetActive(true);
    EXPECT_TRUE(animator.IsInState("Idle"));
    EXPECT_TRUE(stage.Log().Contains("Animator on 'Rig': states/1: a second state named 'Idle' is never entered"));
    EXPECT_TRUE(stage.Log().Contains("Animator on 'Rig': transitions/0: no state named 'Wlak' to enter"));
    EXPECT_TRUE(stage.Log().Contains("Animator on 'Rig': transitions/1: no state named 'Sit' to leave"));
    EXPECT_TRUE(stage.Log().Contains("Animator on 'Rig': no default state named 'Nap'; entering 'Idle'"));
    // The trigger belongs to the transition that was left out, so the machine must stay in Idle.
    animator.SetTrigger("Walk");
    stage.Frames(1);
    EXPECT_TRUE(animator.IsInState("Idle"));
}

// ---------------------------------------------------------------------------------
// Scene files.

class AnimatedSceneAssets : public TempAssets {
public:
    // Writes a complete asset folder whose scene "Bad" is the text passed in, so each faulty
    // component can be tried against the same clip files.
    explicit AnimatedSceneAssets(const std::string& badScene) : TempAssets("scene") {
        Write("build.json", R"({"scenes": ["Soldiers", "Bad"]})");
        Write("anim/Idle.json", R"({"wrap": "loop", "curves": [{"path": "Weapon", "property": "position",
            "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [0, 1, 0]}]}]})");
        // The name inside the file replaces the one taken from the file name, so this clip is
        // found as "Stride" and not as "Walk".
        Write("anim/Walk.json", R"({"name": "Stride", "wrap": "loop", "curves": [{"path": "Weapon",
            "property": "position", "keys": [{"t": 0, "v": [5, 0, 0]}, {"t": 1, "v": [5, 0, 0]}]}]})");
        // The second key's time is a string, a fault that surfaces only when a scene asks for this
        // clip.
        Write("anim/Bad.json", R"({"curves": [{"path": "Weapon", "property": "position",
            "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": "1", "v": [0, 1, 0]}]}]})");
        Write("scenes/Soldiers.json", R"({"objects": [
            {"name": "Clips", "components": [{"type": "Animation", "clips": ["anim/Idle.json", "anim/Walk.json"],
                                              "clip": "anim/Walk.json"}],
             "children": [{"name": "Weapon"}]},
            {"name": "Machine", "components": [{"type": "Animator", "defaultState": "Idle",
                "states": [{"name": "Idle", "clip": "anim/Idle.json"}, {"name": "Walk", "clip": "anim/Walk.json", "speed": 2},
                           {"name": "Dead", "clip": null, "loop": false}],
                "transitions": [{"from": "Idle", "to": "Walk", "trigger": "Walk", "duration": 0.25},
                                {"from": "Any", "to": "Dead", "trigger": "Death"}]}],
             "children": [{"name": "Weapon"}]}]})");
        Write("scenes/Bad.json", badScene);
    }
};

TEST_F(AnimationTest, SceneFilesSetUpClipsAndStateMachines) {
    AnimatedSceneAssets assets("{}");
    // A stage of its own beside the fixture's, because only this one reads from the temporary
    // assets.
    test::Stage local(test::AssetsAt(assets.Path()));
    local.Load("Soldiers");
    SceneObject* clips = SceneObject::Find("Clips");
    ASSERT_NE(clips, nullptr);
    Animation& animation = *clips->GetComponent<Animation>();
    // The "clip" field names a file that is also in "clips", and it must not be counted twice.
    EXPECT_EQ(animation.ClipCount(), 2);
    EXPECT_TRUE(animation.HasClip("Idle"));    // named by the file
    EXPECT_TRUE(animation.HasClip("Stride"));  // named in the file
    EXPECT_TRUE(animation.IsPlaying("Stride"));  // the "clip" field, played automatically
    local.Frames(1);
    EXPECT_EQ(clips->FindChild("Weapon")->GetTransform().LocalPosition().x, 5.0f);

    Animator& animator = *SceneObject::Find("Machine")->GetComponent<Animator>();
    EXPECT_TRUE(animator.IsInState("Idle"));
    EXPECT_EQ(animator.states[1].speed, 2.0f);
    EXPECT_FALSE(animator.states[2].loop);
    animator.SetTrigger("Walk");
    local.Frames(1);
    EXPECT_TRUE(animator.IsInState("Walk"));
    // The fade takes 0.25 s, or 15 frames, so after one frame it is still under way. The next
    // trigger therefore also checks that a transition from any state can cut into a fade.
    EXPECT_TRUE(animator.IsInTransition());
    animator.SetTrigger("Death");
    local.Frames(1);
    EXPECT_TRUE(animator.IsInState("Dead"));
    EXPECT_EQ(animator.CurrentStateHash(), Animator::StringToHash("Dead"));
}

TEST_F(AnimationTest, SceneFilesWithBadAnimationDataAreRefusedNamingThePlace) {
    struct Case {
        const char* what;
        const char* component;
        const char* expected;
    };
    // The pointer leads to the faulty field in the scene. If the fault lies in a clip file, that
    // file's own message with its own pointer follows, so both places can be found.
    const Case cases[] = {
        {"faulty clip file", R"({"type": "Animation", "clips": ["anim/Idle.json", "anim/Bad.json"]})",
         "scenes/Bad.json: /objects/0/components/0/clips/1: cannot load animation clip 'anim/Bad.json': "
         "anim/Bad.json: /curves/0/keys/1/t: expected a number, found string"},
        {"missing clip file", R"({"type": "Animation", "clip": "anim/Gone.json"})",
         "scenes/Bad.json: /objects/0/components/0/clip: missing file 'anim/Gone.json'"},
        {"clip not a path", R"({"type": "Animation", "clip": 4})",
         "scenes/Bad.json: /objects/0/components/0/clip: expected an animation clip path, found number"},
        {"state clip", R"({"type": "Animator", "states": [{"name": "A"}, {"name": "B", "clip": "../anim/Idle.json"}]})",
         "scenes/Bad.json: /objects/0/components/0/states/1/clip: path '../anim/Idle.json' leaves the assets"},
        {"state key", R"({"type": "Animator", "states": [{"name": "A", "sped": 2}]})",
         "scenes/Bad.json: /objects/0/components/0/states/0/sped: unknown key of a state"},
        {"state without name", R"({"type": "Animator", "states": [{"clip": null}]})",
         "scenes/Bad.json: /objects/0/components/0/states/0/name: expected a non-empty string"},
        {"state speed", R"({"type": "Animator", "states": [{"name": "A", "speed": "fast"}]})",
         "scenes/Bad.json: /objects/0/components/0/states/0/speed: expected a number, found string"},
        {"transition without trigger", R"({"type": "Animator", "transitions": [{"from": "Any", "to": "A"}]})",
         "scenes/Bad.json: /objects/0/components/0/transitions/0/trigger: expected a non-empty string"},
        {"negative duration",
         R"({"type": "Animator", "transitions": [{"from": "Any", "to": "A", "trigger": "T", "duration": -1}]})",
         "scenes/Bad.json: /objects/0/components/0/transitions/0/duration: expected a finite number of seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The component is wrapped in a scene with a single object, hence the prefix
        // /objects/0/components/0 in each expected message.
        AnimatedSceneAssets assets(std::string(R"({"objects": [{"name": "A", "components": [)") + c.component + "]}]}");
        test::Stage local(test::AssetsAt(assets.Path()));
        // LoadNow hands the failure back as a status, so the message can be read here without
        // running a frame.
        engine::Status status = local.GetEngine().Loader().LoadNow("Bad");
        ASSERT_FALSE(status.Ok());
        EXPECT_NE(status.ErrorText().find(c.expected), std::string::npos) << status.ErrorText();
    }
}

}  // namespace
