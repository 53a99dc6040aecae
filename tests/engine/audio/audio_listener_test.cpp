// The audio listener: gives the device its object's world pose, one listener heard
// at a time.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_listener.h"
#include "engine/scene/class_registry.h"
#include "stage.h"

using engine::AudioListener;
using engine::AudioDevices;
using engine::AudioSystem;
using engine::Quat;
using engine::Vec3;

namespace {

/// Keeps the last listener pose it was given.
class ListenerDevice : public engine::NullAudioDevice {
public:
    void SetListener(const Vec3& at, const Quat& turned) override {
        NullAudioDevice::SetListener(at, turned);
        position = at;
        rotation = turned;
    }
    // NaN is near nothing and the zero quaternion is no rotation, so a test that reads the pose
    // before one was given fails.
    Vec3 position{std::numeric_limits<float>::quiet_NaN()};
    Quat rotation{0.0f, 0.0f, 0.0f, 0.0f};
};

void ExpectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class AudioListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto recording = std::make_unique<ListenerDevice>();
        // The raw pointer is taken before the move, as AudioDevices owns the device afterwards. It
        // may be used until TearDown replaces the device.
        device = recording.get();
        AudioDevices::SetDevice(std::move(recording));
    }
    void TearDown() override { AudioDevices::SetDevice(nullptr); }
    // Places the object before the listener is added, so the pose sent at activation is already
    // the wanted one.
    AudioListener& MakeListener(const std::string& name, Vec3 position) {
        engine::SceneObject& object = stage.Create(name);
        object.GetTransform().SetPosition(position);
        return object.AddComponent<AudioListener>();
    }

    test::Stage stage;
    ListenerDevice* device = nullptr;
};

TEST_F(AudioListenerTest, GivesTheDeviceItsWorldPoseFromActivationAndEachFrame) {
    engine::SceneObject& rig = stage.Create("Rig");
    rig.GetTransform().SetPosition({10, 0, 0});
    rig.GetTransform().SetEulerAngles({0, 90, 0});
    engine::SceneObject& camera = stage.Create("Camera", &rig);
    camera.GetTransform().SetLocalPosition({0, 2, 1});
    AudioListener& listener = camera.AddComponent<AudioListener>();
    EXPECT_EQ(AudioListener::Current(), &listener);
    // The rig's quarter turn about y carries the local offset (0, 2, 1) to (1, 2, 0), and adding
    // (10, 0, 0) gives (11, 2, 0).
    ExpectNear(device->position, {11, 2, 0});  // before any frame: a sound of the first frame is placed right
    ExpectNear(engine::Forward(device->rotation), {1, 0, 0});

    stage.Frames(1);
    rig.GetTransform().SetPosition({0, 0, 5});
    rig.GetTransform().SetEulerAngles({0, 180, 0});
    stage.Frames(1);
    // A half turn makes the offset (0, 2, -1), and adding (0, 0, 5) gives (0, 2, 4). Only the rig
    // moved, so the camera's world pose must be read anew.
    ExpectNear(device->position, {0, 2, 4});
    ExpectNear(engine::Forward(device->rotation), {0, 0, -1});
    EXPECT_NE(engine::ClassRegistry::Find("AudioListener"), nullptr);
}

TEST_F(AudioListenerTest, TheNewestListenerIsHeardAndTheOlderOneAgainWhenItGoes) {
    AudioListener& first = MakeListener("First", {1, 0, 0});
    stage.Frames(1);
    EXPECT_TRUE(stage.Log().Lines().empty());

    AudioListener& second = MakeListener("Second", {2, 0, 0});
    EXPECT_EQ(stage.Log().Count(
                  "AudioListener on 'Second': another listener is active (on 'First'); only the newest one is heard"),
              1);
    EXPECT_EQ(stage.Log().Lines().size(), 1u);
    EXPECT_EQ(AudioListener::Current(), &second);
    // Moves the listener that is not heard. Its new place must stay away from the device now, yet
    // be the one sent when it takes over again.
    first.GetTransform().SetPosition({5, 0, 0});
    stage.Frames(2);
    ExpectNear(device->position, {2, 0, 0});  // the older one is not heard

    second.SetEnabled(false);
    EXPECT_EQ(AudioListener::Current(), &first);
    // No frame lies between disabling and this check, so the handover itself must send the older
    // listener's present pose.
    ExpectNear(device->position, {5, 0, 0});
    engine::Destroy(first.Owner());
    stage.Frames(1);
    EXPECT_EQ(AudioListener::Current(), nullptr);
    // Still the one warning from above: neither going back to the first listener nor having none
    // left adds a line.
    EXPECT_EQ(stage.Log().Lines().size(), 1u);
}

}  // namespace
