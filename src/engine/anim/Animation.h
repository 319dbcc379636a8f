#pragma once
// One named animation: keyframed timelines over a skeleton's pose, attachment switches and timed events.
// Values are kept absolute (set-up value plus the key), so blends are plain weighted sums.
#include <string>
#include <vector>

#include "engine/anim/Easing.h"

namespace Engine {

class Skeleton;

struct Timeline {
  int property = 0;    ///< first pose index written
  int components = 1;  ///< 1 (rotation), 2 (translation, scale), 4 (colour)
  bool angle = false;  ///< a rotation: blended the short way round
  std::vector<float> times;
  std::vector<float> values;  ///< `components` per key
  std::vector<Easing> easings;  ///< how each key travels to the next
};

struct AttachmentTimeline {
  int slot = 0;
  std::vector<float> times;
  std::vector<int> names;  ///< index into the slot's attachment names; -1 hides
};

struct EventKey {
  float time = 0.0f;
  int event = 0;  ///< index into the skeleton's events
  int intValue = 0;
  float floatValue = 0.0f;
  std::string stringValue;
};

class Animation {
 public:
  std::string name;
  float duration = 0.0f;
  std::vector<Timeline> timelines;
  std::vector<AttachmentTimeline> attachments;
  std::vector<EventKey> events;  ///< by time

  /// Adds `weight` x (value at `time` - pose) to `delta` for every property the animation keys. An angle is
  /// first brought within half a turn of `reference` (or of the pose, setting `reference`, where it is NaN), so
  /// the animations a track blends turn towards each other the short way.
  void Accumulate(float time, float weight, const std::vector<float>& pose, std::vector<float>& delta,
                  std::vector<float>& reference) const;
  /// Sets each keyed slot's attachment to the key at or before `time` (a slot before its first key keeps its own).
  void ApplyAttachments(float time, Skeleton& skeleton) const;
  /// Writes the value of one timeline at `time` into `out` (`components` floats).
  static void Evaluate(const Timeline& timeline, float time, float* out);
};

}  // namespace Engine
