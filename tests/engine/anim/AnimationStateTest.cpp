#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/AnimationState.h"
#include "engine/anim/Easing.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonJson.h"

namespace Engine {
namespace {

// Legs and an arm on a root; a few animations keyed so their blends can be read off the pose.
const char* const kRig = R"({
  "bones": [{"name": "root"}, {"name": "leg", "parent": "root"}, {"name": "arm", "parent": "root", "rotation": 10}],
  "slots": [{"name": "flame", "bone": "root"}],
  "attachments": {"flame": {"big": {"type": "circle", "radius": 0.2}, "small": {"type": "circle", "radius": 0.1}}},
  "events": {"Step": {"int": 7}, "Begin": {}},
  "animations": {
    "run": {"bones": {"leg": {"rotate": [{"time": 0, "value": -30}, {"time": 0.5, "value": 30},
                                         {"time": 1, "value": -30}]},
                      "arm": {"rotate": [{"time": 0, "value": 20}]}},
            "events": [{"time": 0.25, "name": "Step"}, {"time": 0.75, "name": "Step", "int": 8}]},
    "aim": {"bones": {"arm": {"rotate": [{"time": 0, "value": 80}]}}},
    "raised": {"bones": {"arm": {"rotate": [{"time": 0, "value": 160}]}}},
    "lowered": {"bones": {"arm": {"rotate": [{"time": 0, "value": -160}]},
                          "root": {"translate": [{"time": 0, "x": 2, "y": 0}]}}},
    "ease": {"bones": {"arm": {"rotate": [{"time": 0, "value": 0, "ease": "easeIn"}, {"time": 1, "value": 100}]},
                       "leg": {"rotate": [{"time": 0, "value": 0, "ease": "stepped"}, {"time": 1, "value": 100}]}}},
    "flicker": {"slots": {"flame": {"attachment": [{"time": 0, "name": "big"}, {"time": 0.1, "name": "small"},
                                                   {"time": 0.2, "name": null}]}}, "duration": 0.3},
    "once": {"duration": 1, "events": [{"time": 0, "name": "Begin"}, {"time": 0.5, "name": "Step"}]}
  }})";

// Difference of two angles in (-180, 180].
float Turn(float a, float b) { return std::remainder(a - b, 360.0f); }

// Holds one skeleton and one animation state over the same parsed data. Both are optionals because
// they can be built only after the parse in SetUp has succeeded.
class Tracks : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    data_ = SkeletonJson::Parse(kRig, error);
    ASSERT_TRUE(data_) << error;
    skeleton_.emplace(data_);
    state_.emplace(data_);
    // Notices are kept as text, so a test can compare a whole sequence at once.
    state_->AddListener([this](const AnimationNotice& n) { notices_.push_back(Describe(n)); });
  }
  static std::string Describe(const AnimationNotice& n) {
    // A notice without an animation belongs to the empty animation that a track fades to.
    const std::string name = n.animation ? n.animation->name : "<empty>";
    switch (n.kind) {
      case AnimationNotice::Kind::Start:
        return "start " + name;
      case AnimationNotice::Kind::Complete:
        return "complete " + name;
      case AnimationNotice::Kind::End:
        return "end " + name;
      case AnimationNotice::Kind::Event:
        // The number comes from the key: 8 where the key sets its own, otherwise the event's
        // default, 7 for Step and 0 for Begin.
        return "event " + n.event->name + " " + std::to_string(n.key->intValue);
    }
    return "?";
  }
  // One frame: time passes, the skeleton is posed from set-up, notices go out.
  void Frame(float dt) {
    // The order matters: time moves first, the reset removes the last frame's pose so that nothing
    // carries over, and the animations are applied on top. Notices go out last, so a listener that
    // changes a track does so after this frame's pose is finished.
    state_->Update(dt);
    skeleton_->SetToSetupPose();
    state_->Apply(*skeleton_);
    skeleton_->UpdateWorldTransform();
    state_->DispatchNotices();
  }
  float Rotation(const char* bone) { return skeleton_->boneRotation(data_->FindBone(bone)); }
  // Empties the record as it returns it, so each call yields only what came since the one before.
  std::vector<std::string> TakeNotices() { return std::exchange(notices_, {}); }

  std::shared_ptr<const SkeletonData> data_;
  std::optional<Skeleton> skeleton_;
  std::optional<AnimationState> state_;
  std::vector<std::string> notices_;
};

TEST(Easing, MapsProgressAsNamed) {
  struct Case {
    Easing easing;
    float t;
    float expected;
  } const cases[] = {
      {Easing::Linear, 0.25f, 0.25f},   {Easing::Stepped, 0.99f, 0.0f},     {Easing::Stepped, 1.0f, 1.0f},
      {Easing::EaseIn, 0.5f, 0.25f},    {Easing::EaseOut, 0.5f, 0.75f},     {Easing::EaseInOut, 0.25f, 0.0625f},
      {Easing::EaseInOut, 0.75f, 0.9375f}, {Easing::Sine, 0.5f, 0.5f},      {Easing::EaseOutBack, 1.0f, 1.0f},
      {Easing::EaseOutBack, 0.0f, 0.0f}, {Easing::Linear, 2.0f, 1.0f},     {Easing::EaseIn, -1.0f, 0.0f},
  };
  // Progress outside 0 to 1 is clamped: 2 counts as 1 and -1 as 0. The easeInOut values fit a
  // cubic: 4 * 0.25^3 = 0.0625, and 0.75 mirrors it at 1 - 0.0625 = 0.9375.
  for (const Case& c : cases) EXPECT_NEAR(Ease(c.easing, c.t), c.expected, 1e-5f) << static_cast<int>(c.easing);
  EXPECT_GT(Ease(Easing::EaseOutBack, 0.6f), 1.0f);  // overshoots, then settles
  EXPECT_EQ(ParseEasing("easeInOut"), Easing::EaseInOut);
  EXPECT_EQ(ParseEasing("bounce"), std::nullopt);
}

TEST_F(Tracks, KeysInterpolateWithTheirEaseAndHoldAtTheEnds) {
  state_->SetAnimation(0, "ease", false);
  Frame(0.5f);
  EXPECT_NEAR(Rotation("arm"), 10.0f + 25.0f, 1e-4f);  // easeIn: a quarter of the way at half time, over set-up 10
  EXPECT_NEAR(Rotation("leg"), 0.0f, 1e-4f);            // stepped: holds until the next key
  // The track is now at 1.1, past the last key at 1, and does not loop.
  Frame(0.6f);
  EXPECT_NEAR(Rotation("arm"), 110.0f, 1e-4f);  // past the end: the last key
  EXPECT_NEAR(Rotation("leg"), 100.0f, 1e-4f);
}

TEST_F(Tracks, LoopingWrapsTime) {
  state_->SetAnimation(0, "run", true);
  // Halfway between the keys -30 at 0 and 30 at 0.5.
  Frame(0.25f);
  EXPECT_NEAR(Rotation("leg"), 0.0f, 1e-4f);
  Frame(1.0f);  // 1.25: the same point of the next pass
  EXPECT_NEAR(Rotation("leg"), 0.0f, 1e-4f);
  // 1.5 wraps to 0.5, the time of the key with 30.
  Frame(0.25f);
  EXPECT_NEAR(Rotation("leg"), 30.0f, 1e-4f);
}

TEST_F(Tracks, UpperTrackCoversWhatItKeysAndLeavesTheRest) {
  state_->SetAnimation(0, "run", true);
  state_->SetAnimation(1, "aim", true);
  Frame(0.5f);
  EXPECT_NEAR(Rotation("leg"), 30.0f, 1e-4f);   // legs run on track 0
  EXPECT_NEAR(Rotation("arm"), 90.0f, 1e-4f);   // the arm aims on track 1 (10 set-up + 80)
  state_->SetTrackAlpha(1, 0.5f);
  // A frame of length 0 poses the skeleton again without moving time, so only the changed alpha
  // shows: halfway between 30 from track 0 and 90 from track 1 is 60.
  Frame(0.0f);
  EXPECT_NEAR(Rotation("arm"), 30.0f + 0.5f * (90.0f - 30.0f), 1e-4f);
  state_->ClearTrack(1);
  Frame(0.0f);
  EXPECT_NEAR(Rotation("arm"), 30.0f, 1e-4f);
}

TEST_F(Tracks, CrossFadeWeighsTheNewAnimationInOverTheMixDuration) {
  state_->SetAnimation(0, "aim", true);
  Frame(0.1f);
  state_->SetAnimation(0, "lowered", true, 0.4f);
  Frame(0.1f);  // a quarter of the way
  // Drops the start notices, so that the emptiness check below shows that "aim" has not ended
  // early.
  TakeNotices();
  // 0.1 of the 0.4 mix has passed. The arm's short way from 90 to -150 is +120 degrees, so a
  // quarter of it adds 30.
  EXPECT_NEAR(state_->mixWeight(0), 0.25f, 1e-5f);
  // Both key the arm: 90 blends towards -150 the short way, through 180.
  EXPECT_NEAR(Turn(Rotation("arm"), 90.0f + 0.25f * 120.0f), 0.0f, 1e-3f);
  // Only the new one keys the root: it comes in from the set-up position.
  EXPECT_NEAR(skeleton_->pose()[SkeletonData::BoneProperty(0) + 1], 0.25f * 2.0f, 1e-5f);
  Frame(0.2f);
  EXPECT_NEAR(state_->mixWeight(0), 0.75f, 1e-5f);
  EXPECT_TRUE(TakeNotices().empty());
  // The mix reaches 0.4 of 0.4, and only now does the old animation end.
  Frame(0.1f);
  EXPECT_NEAR(state_->mixWeight(0), 1.0f, 1e-5f);
  EXPECT_EQ(TakeNotices(), std::vector<std::string>{"end aim"});
  EXPECT_NEAR(Turn(Rotation("arm"), -150.0f), 0.0f, 1e-3f);
}

TEST_F(Tracks, FadingToEmptyHandsThePoseBackToTheTrackBelow) {
  state_->SetAnimation(0, "run", true);
  state_->SetAnimation(1, "aim", true);
  Frame(0.1f);
  state_->SetEmptyAnimation(1, 0.2f);
  // A quarter of the 0.2 fade is over, which leaves weight 0.75 and puts the arm at 30 + 45 = 75.
  // "run" holds the arm at 30 throughout, so the time on track 0 does not affect these angles.
  Frame(0.05f);
  EXPECT_NEAR(state_->playingWeight(1), 0.75f, 1e-5f);
  EXPECT_NEAR(Rotation("arm"), 30.0f + 0.75f * 60.0f, 1e-3f);
  Frame(0.2f);
  EXPECT_NEAR(state_->playingWeight(1), 0.0f, 1e-5f);
  EXPECT_NEAR(Rotation("arm"), 30.0f, 1e-3f);
  // A fade back in starts from the empty animation, so it also blends.
  state_->SetAnimation(1, "aim", true, 0.2f);
  // Half of the fade in: 30 + 0.5 * 60 = 60.
  Frame(0.1f);
  EXPECT_NEAR(Rotation("arm"), 60.0f, 1e-3f);
}

TEST_F(Tracks, AttachmentKeysShowForTheFrameAndTheSlotsOwnReturns) {
  // The slot's own attachment differs from what the animation shows at the two sampled times, so
  // its return at the end can be told apart.
  ASSERT_TRUE(skeleton_->SetAttachment("flame", "big"));
  const int flame = data_->FindSlot("flame");
  const int big = data_->slots()[static_cast<size_t>(flame)].FindAttachment("big");
  const int small = data_->slots()[static_cast<size_t>(flame)].FindAttachment("small");
  state_->SetAnimation(0, "flicker", true);
  // Between the key for "small" at 0.1 and the null key at 0.2.
  Frame(0.15f);
  EXPECT_EQ(skeleton_->shownAttachment(flame), small);
  Frame(0.1f);
  // -1 means that no attachment is shown, the effect of the null key.
  EXPECT_EQ(skeleton_->shownAttachment(flame), -1);
  state_->ClearTrack(0);
  Frame(0.0f);
  EXPECT_EQ(skeleton_->shownAttachment(flame), big);
}

TEST_F(Tracks, EventsFireOnceAtTheirTimeEvenAcrossALongFrame) {
  state_->SetAnimation(0, "once", false);
  Frame(0.3f);
  // An event keyed at time 0 fires in the first frame.
  EXPECT_EQ(TakeNotices(), (std::vector<std::string>{"start once", "event Begin 0"}));
  Frame(0.3f);  // 0.3 -> 0.6 passes the event at 0.5
  EXPECT_EQ(TakeNotices(), std::vector<std::string>{"event Step 7"});
  Frame(0.4f);  // ends exactly at its duration
  EXPECT_EQ(TakeNotices(), std::vector<std::string>{"complete once"});
  // An animation that does not loop completes once, however long it stays on the track.
  Frame(5.0f);
  EXPECT_TRUE(TakeNotices().empty());

  // A loop over a frame of two and a bit passes: each pass's events in order, each pass completed once.
  state_->SetAnimation(0, "run", true);
  Frame(0.2f);
  EXPECT_EQ(TakeNotices(), (std::vector<std::string>{"end once", "start run"}));
  // The first pass runs from 0.2 to its end and the second in full, with two events each. The
  // third reaches 0.3 and so passes only the event at 0.25.
  Frame(2.1f);  // 0.2 -> 2.3
  EXPECT_EQ(TakeNotices(), (std::vector<std::string>{"event Step 7", "event Step 8", "complete run",
                                                     "event Step 7", "event Step 8", "complete run",
                                                     "event Step 7"}));
  Frame(0.45f);  // 2.3 -> 2.75: the event exactly at the frame's end fires now, not again next frame
  EXPECT_EQ(TakeNotices(), std::vector<std::string>{"event Step 8"});
  Frame(0.1f);
  EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(Tracks, QueuedAnimationFollowsWhenThePassCompletes) {
  state_->SetAnimation(0, "once", false);
  ASSERT_TRUE(state_->AddAnimation(0, "run", true));
  // An unknown name is refused and leaves the queue as it was: "run" still follows below.
  EXPECT_FALSE(state_->AddAnimation(0, "fly", true));
  Frame(0.9f);
  EXPECT_EQ(state_->current(0)->name, "once");
  TakeNotices();
  Frame(0.2f);
  EXPECT_EQ(TakeNotices(), (std::vector<std::string>{"complete once", "end once", "start run"}));
  EXPECT_EQ(state_->current(0)->name, "run");
  // The follower starts at 0 in the frame that takes it up; the 0.1 beyond the end of "once" is
  // not carried over.
  EXPECT_FLOAT_EQ(state_->trackTime(0), 0.0f);
}

TEST_F(Tracks, ListenerMayChangeTheTrackWhileNoticesAreHandedOut) {
  // As a character does when an animation's completion picks its next state.
  state_->AddListener([this](const AnimationNotice& n) {
    if (n.kind == AnimationNotice::Kind::Complete && n.animation->name == "once") state_->SetAnimation(0, "aim", true);
  });
  state_->SetAnimation(0, "once", false);
  Frame(0.5f);
  TakeNotices();
  Frame(0.6f);
  // The notices caused by the listener's own SetAnimation arrive in the same dispatch, after the
  // one being handled.
  EXPECT_EQ(TakeNotices(), (std::vector<std::string>{"complete once", "end once", "start aim"}));
  // The listener ran after the last frame had been posed, so one more frame is needed before "aim"
  // shows on the arm.
  Frame(0.0f);
  EXPECT_NEAR(Rotation("arm"), 90.0f, 1e-4f);
}

TEST_F(Tracks, TimeScaleAndSpeedScaleTheTrackClock) {
  state_->timeScale = 2.0f;
  // The last two arguments are the mix duration and the speed. The track moves by 0.25 * 2 * 0.5 =
  // 0.25.
  state_->SetAnimation(0, "run", true, 0.0f, 0.5f);
  Frame(0.25f);
  EXPECT_NEAR(state_->trackTime(0), 0.25f, 1e-6f);
  state_->timeScale = -1.0f;  // counts as 0
  Frame(1.0f);
  EXPECT_NEAR(state_->trackTime(0), 0.25f, 1e-6f);
  // A failed call leaves the track playing what it had.
  EXPECT_FALSE(state_->SetAnimation(0, "fly", true));
  EXPECT_EQ(state_->current(0)->name, "run");
}

}  // namespace
}  // namespace Engine
