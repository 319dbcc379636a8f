#pragma once
// What plays on a skeleton: numbered tracks applied in order, each over the pose the lower ones left (a track's
// alpha says how much it covers). A track cross-fades from what it played to the new animation over a mix
// duration, and can queue animations to follow. Time passes in Update; Apply poses a skeleton; notices (start,
// event, complete, end) are collected during Update and handed to listeners by DispatchNotices.
// Nothing is allocated per frame once a track has been used.
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/SkeletonData.h"

namespace Engine {

class Skeleton;

struct AnimationNotice {
  enum class Kind { Start, Event, Complete, End };
  Kind kind = Kind::Start;
  int track = 0;
  const Animation* animation = nullptr;  ///< nullptr for the empty animation
  const EventData* event = nullptr;      ///< Event only
  const EventKey* key = nullptr;         ///< Event only: its time and values
};

class AnimationState {
 public:
  using Listener = std::function<void(const AnimationNotice&)>;
  static constexpr int kMaxFading = 4;  ///< entries a track blends at once; the oldest is dropped beyond

  explicit AnimationState(std::shared_ptr<const SkeletonData> data);

  /// Scales the passing of time on every track (the Animator's playback speed).
  float timeScale = 1.0f;

  /// Plays the animation on the track from `startTime` seconds, cross-fading over `mixDuration` seconds from what
  /// the track showed. False for an unknown name (nothing changes).
  bool SetAnimation(int track, std::string_view name, bool loop, float mixDuration = 0.0f, float speed = 1.0f,
                    float startTime = 0.0f);
  void SetAnimation(int track, const Animation* animation, bool loop, float mixDuration = 0.0f, float speed = 1.0f,
                    float startTime = 0.0f);
  /// Fades the track out to nothing over `mixDuration`, leaving the pose to the tracks below.
  void SetEmptyAnimation(int track, float mixDuration);
  /// Plays after the current animation ends its pass (at once on an idle track). False for an unknown name.
  bool AddAnimation(int track, std::string_view name, bool loop, float mixDuration = 0.0f, float speed = 1.0f);
  void ClearTrack(int track);
  void ClearTracks();
  /// How much of the pose the track covers, 0..1 (default 1).
  void SetTrackAlpha(int track, float alpha);

  void Update(float deltaTime);
  /// Poses `skeleton` from its current pose (normally the set-up pose) with every track in order.
  void Apply(Skeleton& skeleton);

  int AddListener(Listener listener);
  void RemoveListener(int id);
  /// Hands the notices collected since the last call to the listeners, in order. A listener may change the
  /// tracks; what that causes is handed on in the same call.
  void DispatchNotices();

  /// The animation the track plays now, or nullptr.
  const Animation* current(int track) const;
  /// Seconds the track's current animation has played (not wrapped by loops).
  float trackTime(int track) const;
  /// How much of the track's blend comes from real animations rather than the empty one, 0..1.
  float playingWeight(int track) const;
  /// Weight of the track's current animation in its cross-fade, 0..1.
  float mixWeight(int track) const;

 private:
  struct Entry {
    const Animation* animation = nullptr;
    bool loop = false;
    float speed = 1.0f;
    float time = 0.0f;
    float lastTime = 0.0f;
    bool fresh = true;  ///< not updated yet: events at its start time are still due
    float mixTime = 0.0f;
    float mixDuration = 0.0f;
    float Mix() const { return mixDuration > 0.0f ? std::min(1.0f, mixTime / mixDuration) : 1.0f; }
    float LocalTime() const;
  };
  struct Queued {
    const Animation* animation = nullptr;
    bool loop = false;
    float mixDuration = 0.0f;
    float speed = 1.0f;
  };
  struct Track {
    std::array<Entry, kMaxFading> chain{};  ///< [0] the current entry, then what it fades from
    int count = 0;
    std::vector<Queued> queue;
    float alpha = 1.0f;
  };

  Track& TrackAt(int track);
  void Start(int track, const Entry& entry);
  void EndFrom(int track, int first);
  /// Notices of the current entry's passage from lastTime to time; true when a pass completed.
  bool Advance(int track, Entry& entry);
  void Notice(AnimationNotice::Kind kind, int track, const Animation* animation, const EventKey* key = nullptr);

  std::shared_ptr<const SkeletonData> data_;
  std::vector<Track> tracks_;
  std::vector<float> delta_;
  std::vector<float> reference_;
  std::vector<AnimationNotice> notices_;
  std::deque<std::pair<int, Listener>> listeners_;  ///< a deque: adding during a notice moves nothing
  int nextListener_ = 1;
  bool dispatching_ = false;
};

}  // namespace Engine
