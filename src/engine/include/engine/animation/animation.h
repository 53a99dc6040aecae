#pragma once
// Plays clips on the transforms below its object, by name, with cross-fades. Each
// clip has its own playback time and speed; the per-frame step advances the playing
// clips by scaled frame time × speed and applies the mixed pose. A disabled component
// neither advances nor applies, and resumes where it was when enabled again.
//
// Scene files: {"type": "Animation", "clips": ["anim/Idle.json", "anim/Fire.json"],
//               "clip": "anim/Idle.json", "playAutomatically": true}

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip_ref.h"
#include "engine/animation/animation_pose.h"
#include "engine/scene/behaviour.h"

namespace engine {

class Animation : public Behaviour {
public:
    Animation() = default;
    /// Copies the settings; the copy plays nothing.
    Animation(const Animation& other);

    /// The clips it can play, each under its own name.
    std::vector<AnimationClipRef> clips;
    /// The clip Play() and playAutomatically play; empty: the first of `clips`. Added
    /// to the playable clips when it is not among them.
    AnimationClipRef clip;
    /// Plays the default clip in the activation step when nothing is playing.
    bool playAutomatically = true;

    /// Makes `added` playable under `name` (empty: the clip's own name). The first clip
    /// of a name wins where names repeat.
    void AddClip(AnimationClipRef added, std::string name = {});
    bool HasClip(std::string_view name) const;
    int ClipCount() const;

    /// Plays the default clip (see Play(name)); a warning when there is none.
    void Play();
    /// Plays the named clip at full weight and stops every other one. A clip already
    /// playing carries on from where it is; a stopped one starts from its beginning.
    /// False (and a warning) when no clip has the name.
    bool Play(std::string_view name);
    /// Fades the named clip in and every other playing clip out over `fadeLength`
    /// seconds of scaled time; the faded-out clips stop at the end. A stopped clip
    /// starts from its beginning. A fade of 0 or less is Play. False for an unknown name.
    bool CrossFade(std::string_view name, float fadeLength = 0.3f);
    /// Stops every clip, leaving the transforms where they are.
    void Stop();
    bool Stop(std::string_view name);
    /// Puts every clip's time back to 0 (playing clips keep playing).
    void Rewind();
    bool Rewind(std::string_view name);

    /// Playback speed of the named clip (1 by default; 2 plays it in half the time;
    /// negative plays it backwards; a non-finite speed counts as 0).
    bool SetSpeed(std::string_view name, float speed);
    /// The named clip's speed; 0 for an unknown name.
    float Speed(std::string_view name) const;
    /// Seconds into the named clip (unwrapped: a looping clip counts up past its length).
    bool SetClipTime(std::string_view name, float seconds);
    float ClipTime(std::string_view name) const;
    /// The named clip's weight in the pose (0 to 1); 0 when stopped or unknown.
    float Weight(std::string_view name) const;

    bool IsPlaying() const;
    bool IsPlaying(std::string_view name) const;

protected:
    void OnActivate() override;
    void OnFrame() override;

private:
    struct ClipState {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
        double time = 0.0;
        float speed = 1.0f;
        float weight = 0.0f;
        float fadeFrom = 0.0f;  // weight when the running cross-fade began
        bool playing = false;
        bool fadedOut = false;  // stops after this frame's pose, sampled at weight 0
    };

    /// Adds a state for every clip of the fields that has none yet.
    void SyncClips();
    ClipState* Find(std::string_view name);
    const ClipState* Find(std::string_view name) const;
    ClipState* FindOrWarn(std::string_view name);
    const AnimationClip* DefaultClip() const;
    void UpdateFade(float deltaTime);

    std::vector<ClipState> m_states;
    AnimationPose m_pose;
    int m_fadeTarget = -1;  // index of the clip fading in, -1 when no fade runs
    float m_fadeLength = 0.0f;
    float m_fadeElapsed = 0.0f;
};

}  // namespace engine
